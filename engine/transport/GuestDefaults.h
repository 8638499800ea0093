#pragma once
// The guest account's browser settings, written by InitAsGuest so that a
// freshly installed browser reaches the proxy at once.
//
// The guest user name, its password and the proxy host are installation
// settings under HKLM "SOFTWARE\Velmora\Installation" (GuestUser,
// GuestPassword stored protected, ProxyHost); when they are missing the
// shipped values apply.

#include <string>

namespace qvr {

struct GuestCredentials {
    std::u16string user;
    std::u16string password;
    std::u16string proxyHost;
};

inline constexpr char16_t kShippedGuestName[] = u"mobra";
inline constexpr char16_t kShippedProxyHost[] = u"vosk.velmora.net";

// The installation's guest credentials and proxy host, or the shipped values.
GuestCredentials InstallationGuest();

}  // namespace qvr

// Writes the guest settings under HKCU "Software\Velmora\Velmora\Settings".
// Always returns 1.
extern "C" int InitAsGuest();
