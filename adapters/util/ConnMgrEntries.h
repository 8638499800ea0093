#pragma once
// The Connection Manager entries of the suite, under HKLM: the destination
// network "QVRInternet" reached through the dial-up entry "QVRConnection" with
// an HTTP proxy entry, and, while a VPN is active, the destination "QVRWork"
// reached through the entry "QVRVPN" with its own proxy entry. Each run makes
// fresh destination ids and replaces one older proxy entry of each kind.

#include <string_view>

#include "platform/connmgr/ConnectionManager.h"

namespace qvrutil {

inline constexpr const char16_t* kDestinationsPath = plat::connmgr::kDestinationsKey;
inline constexpr char16_t kInternetDestination[] = u"QVRInternet";
inline constexpr char16_t kWorkDestination[] = u"QVRWork";
inline constexpr const char16_t* kRasConnectionsPath = plat::connmgr::kDialUpConnectionsKey;
inline constexpr char16_t kProxyProviderPath[] =
    u"Software\\Microsoft\\ConnMgr\\Providers\\{EF097F4C-DC4B-4c98-8FF6-AEF805DC0E8E}";
inline constexpr char16_t kHttpProxyPrefix[] = u"HTTP-";
inline constexpr char16_t kCorpProxyPrefix[] = u"null-corp";

// Writes every entry; failing writes are skipped.
void WriteConnMgrEntries();
// Deletes the first subkey of the proxy provider key whose name begins with
// `prefix`, if there is one.
void DeleteFirstProxyKey(std::u16string_view prefix);

}  // namespace qvrutil
