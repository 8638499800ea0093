#pragma once
// Secret text values in the registry: written protected (REG_BINARY holding a
// protected blob), read back in plain; a REG_SZ written by an older installation
// is still read as it stands.

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/RegistryKey.h"

namespace plat {

// The plain text, or nullopt when the value is missing, cannot be unprotected,
// or its plain text (with NUL) needs more than maxChars characters.
std::optional<std::u16string> readSecretString(const RegistryKey& key, std::u16string_view name,
                                               size_t maxChars = SIZE_MAX);
LONG writeSecretString(RegistryKey& key, std::u16string_view name, std::u16string_view plain);

}  // namespace plat
