#pragma once
// Where the browser's settings live: four keys under HKEY_CURRENT_USER,
// written by QVRWeb, the installer's guest defaults and the proxy probe.

namespace qvrweb {

inline constexpr char16_t kSettingsBitKey[] = u"Software\\Velmora\\Velmora\\Settings\\Bit";
inline constexpr char16_t kSettingsSecurityKey[] = u"Software\\Velmora\\Velmora\\Settings\\Security";
inline constexpr char16_t kSettingsCustomKey[] = u"Software\\Velmora\\Velmora\\Settings\\Custom";
inline constexpr char16_t kSettingsAdvancedKey[] = u"Software\\Velmora\\Velmora\\Settings\\Advanced";
// The typed-URL history, newest first.
inline constexpr char16_t kTypedUrlsKey[] = u"Software\\Velmora\\Velmora\\TypedURLs";

// QVRInitPass = this value marks the stored password as the plain initial one.
inline constexpr unsigned kInitialPasswordMark = 15471;

}  // namespace qvrweb
