#pragma once
// The text format of <root>/system/telephony.conf, parsed without I/O:
// "[section]" headers, "key=value" lines, blank lines and '#' or ';' comments.
// Blanks around names and values are dropped; lines of any other shape are
// ignored, so the file may grow new keys and sections freely.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct TelephonyConfigEntry {
    std::string key;
    std::string value;
};

struct TelephonyConfigSection {
    std::string name;  // as written; empty for lines before the first header
    std::vector<TelephonyConfigEntry> entries;

    bool isNamed(std::string_view wanted) const;  // compared without ASCII case
    // The first value of `key` (compared without ASCII case).
    std::optional<std::string> value(std::string_view key) const;
};

std::vector<TelephonyConfigSection> parseTelephonyConfig(std::string_view text);

// A number of such a file: decimal or 0x-hexadecimal (base 0), or in `base`,
// that fits in 32 bits signed or unsigned; nullopt otherwise. A result code is
// taken as its 32-bit pattern, so "0x80000048" and "-2147483576" are the same.
std::optional<int32_t> parseConfigNumber(std::string_view text, int base = 0);
// A result code as such a file writes it: negative ones in 0x-hexadecimal.
std::string formatConfigCode(int32_t code);

}  // namespace plat
