#pragma once
// QVRUtil's registry helpers. A root selector picks the hive: 0 HKCU, 1 HKLM.
// Keys are created when missing; text values are REG_SZ stored with their
// terminating zero, numbers REG_DWORD. Setters return TRUE on success.

#include <optional>
#include <string_view>

#include "platform/Types.h"
#include "platform/registry/RegistryKey.h"

namespace qvrutil {

inline constexpr int kRegRootCurrentUser = 0;
inline constexpr int kRegRootLocalMachine = 1;

// Creates or opens a key; nullopt on failure.
std::optional<plat::RegistryKey> CreateRegKey(int root, std::u16string_view path);
// Creates or opens a subkey of an open key.
std::optional<plat::RegistryKey> CreateRegSubKey(const plat::RegistryKey& key, std::u16string_view name);

// On an open key.
BOOL SetRegString(plat::RegistryKey& key, std::u16string_view name, std::u16string_view text);
BOOL SetRegDword(plat::RegistryKey& key, std::u16string_view name, DWORD value);
// On a key path: the key is created, written and closed.
BOOL SetRegString(int root, std::u16string_view path, std::u16string_view name, std::u16string_view text);
BOOL SetRegDword(int root, std::u16string_view path, std::u16string_view name, DWORD value);

}  // namespace qvrutil
