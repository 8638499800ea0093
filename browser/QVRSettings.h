#pragma once
// The browser's settings record: one program-wide instance, loaded from the
// registry at start (SettingsStore), handed to the engine (ApplySettings),
// edited in the Settings sheet and saved after it and at exit.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qvrweb {

// Field capacities in characters, terminator included.
inline constexpr size_t kProxyHostChars = 65;
inline constexpr size_t kCapabilityChars = 129;
inline constexpr size_t kUserNameChars = 65;
inline constexpr size_t kPasswordChars = 41;

// Transport bits.
inline constexpr uint32_t kTransportTunnel = 1u << 0;
// Security bits.
inline constexpr uint32_t kSecurityNewPassword = 1u << 0;    // the password is plain, to be digested
inline constexpr uint32_t kSecuritySavePassword = 1u << 1;   // "SavePassword"
inline constexpr uint32_t kSecurityAlwaysEncrypt = 1u << 2;  // "AlwaysEncrypt"
inline constexpr uint32_t kSecurityAuthenticate = 1u << 3;   // "Authenticate"
// View bits.
inline constexpr uint32_t kViewDoubleClick = 1u << 0;   // "DblClk"
inline constexpr uint32_t kViewHideLocation = 1u << 1;  // "HideLocation"
inline constexpr uint32_t kViewHideStatus = 1u << 2;    // "HideStatus"; also the status bar's live state
// Mode bits (never stored).
inline constexpr uint32_t kModeOffline = 1u << 16;

struct QVRSettings {
    // Bit
    char16_t proxyHost[kProxyHostChars] = {};
    uint16_t proxyPort = 0;
    uint32_t timeout = 0;  // seconds
    uint32_t transportBits = 0;
    char16_t capabilities[kCapabilityChars] = {};
    // Security
    char16_t engineUserName[kUserNameChars] = {};  // lower-cased
    char16_t userName[kUserNameChars] = {};        // as entered
    char16_t password[kPasswordChars] = {};        // a new plain password, or the engine's 40-digit digest
    uint32_t algorithm = 0;
    uint32_t securityBits = 0;
    // Custom
    std::optional<std::u16string> homePage;
    std::optional<std::u16string> currentPage;  // only while the Settings sheet is open
    uint32_t follow = 0;
    uint32_t viewBits = 0;
    uint32_t settingsPage = 0;
    uint32_t openPage = 0;
    std::optional<std::u16string> lastPage;
    // Advanced
    uint32_t historySize = 0;  // bytes
    uint32_t cacheSize = 0;    // bytes
    uint32_t modeBits = 0;
};

// The program's record.
QVRSettings& programSettings();

}  // namespace qvrweb
