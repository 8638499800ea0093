#pragma once
// The Offline Request dialog (3083): while the browser is offline, a page
// that needs the proxy is either requested online now or kept in the offline
// store for later, with a user name and password when the request needs
// authentication.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/WindowTypes.h"

namespace qvrweb {

inline constexpr uint32_t kRequestOffline = 1u << 0;
inline constexpr uint32_t kRequestAuthenticate = 1u << 1;
inline constexpr uint32_t kRequestRemember = 1u << 2;

struct OfflineRequestRecord {
    uint32_t bits = kRequestOffline;
    std::optional<std::u16string> userName;  // none for an empty field
    std::optional<std::u16string> password;
};

enum OfflineRequestControl : int {
    IDC_OFFLINE_USER = 1046,
    IDC_OFFLINE_PASSWORD = 1048,
    IDC_OFFLINE_AUTHENTICATE = 1051,
    IDC_OFFLINE_ONLINE = 1052,
    IDC_OFFLINE_OFFLINE = 1053,
    IDC_OFFLINE_REMEMBER = 1054,
};

// The button that closed it: IDOK (the record then holds the choice), or 2 / 3.
int OfflineRequestDialog(HINSTANCE instance, HWND owner, OfflineRequestRecord& record);

}  // namespace qvrweb
