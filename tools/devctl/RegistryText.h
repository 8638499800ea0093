#pragma once
// How devctl reads registry arguments from a command line and writes values
// out: hive names, typed values given as text, and one-line value descriptions.

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/RegistryKey.h"

namespace devctl {

// "HKLM" / "HKEY_LOCAL_MACHINE" / "HKCU" / "HKEY_CURRENT_USER", without case.
std::optional<plat::Hive> parseHive(std::string_view text);
const char* hiveName(plat::Hive hive);

// A value from its type word ("dword", "sz", "binary") and its text: a DWORD in
// decimal or 0x-hex; text stored as UTF-16 with its NUL; binary as hex digits,
// optionally separated by blanks, ':' or ','. nullopt with *problem set when
// the text does not fit the type.
std::optional<plat::RegValue> parseValue(std::string_view type, std::string_view text, std::string* problem);

// "Name = REG_DWORD 22 (0x00000016)", binary as hex bytes, text quoted.
std::string describeValue(std::u16string_view name, const plat::RegValue& value);

}  // namespace devctl
