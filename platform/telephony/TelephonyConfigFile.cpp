/*
 * Turns configuration text into sections of key/value entries and converts numbers to and from the
 * form used in that text. parseTelephonyConfig makes one pass over the lines and appends entries
 * to the section opened last; a caller can then pick sections with isNamed and read them with
 * value. Repeated headers stay separate sections in file order, which is how several lines or
 * ports are told apart.
 */
#include "platform/telephony/TelephonyConfigFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace plat {

namespace {

std::string_view trimmed(std::string_view s) {
    const char* blanks = " \t\r\f\v";
    size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    size_t last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

// Folds just A to Z, so the locale has no influence and bytes above 0x7F must match exactly.
bool equalsAsciiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
        if (x != y) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool TelephonyConfigSection::isNamed(std::string_view wanted) const { return equalsAsciiNoCase(name, wanted); }

std::optional<std::string> TelephonyConfigSection::value(std::string_view key) const {
    for (const auto& e : entries) {
        if (equalsAsciiNoCase(e.key, key)) {
            return e.value;
        }
    }
    return std::nullopt;
}

std::vector<TelephonyConfigSection> parseTelephonyConfig(std::string_view text) {
    std::vector<TelephonyConfigSection> sections;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = trimmed(text.substr(pos, end - pos));
        // For a last line without a newline this is one past the end of the text, which still ends
        // the loop.
        pos = end + 1;
        if (line.empty() || line[0] == '#' || line[0] == ';') {
            continue;
        }
        if (line.front() == '[') {
            size_t close = line.find(']');
            if (close != std::string_view::npos) {
                sections.push_back(TelephonyConfigSection{std::string(trimmed(line.substr(1, close - 1))), {}});
            }
            continue;
        }
        // The first '=' splits the line, so a value may itself contain '='.
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            continue;
        }
        std::string_view key = trimmed(line.substr(0, eq));
        if (key.empty()) {
            continue;
        }
        // Keys ahead of the first header need a section to go into, since back() on an empty
        // vector is undefined.
        if (sections.empty()) {
            sections.push_back(TelephonyConfigSection{});
        }
        sections.back().entries.push_back(
            TelephonyConfigEntry{std::string(key), std::string(trimmed(line.substr(eq + 1)))});
    }
    return sections;
}

std::optional<int32_t> parseConfigNumber(std::string_view text, int base) {
    std::string digits(trimmed(text));
    if (digits.empty()) {
        return std::nullopt;
    }
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(digits.c_str(), &end, base);
    // A stop before the terminator means trailing characters, so "12ab" is refused as a whole.
    if (errno != 0 || *end != '\0' || value < INT32_MIN || value > int64_t{UINT32_MAX}) {
        return std::nullopt;
    }
    // Going through uint32_t keeps the bit pattern: 0x80000048 is read as 2147483720 and becomes
    // -2147483576.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

std::string formatConfigCode(int32_t code) {
    if (code >= 0) {
        return std::to_string(code);
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(code));
    return text;
}

}  // namespace plat
