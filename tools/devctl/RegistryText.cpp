/*
 * Converts between command-line text and the raw bytes of registry values. parseValue picks the
 * type from its word, has parseDword or parseHex check the text and builds the bytes.
 * describeValue goes the other way and has to cope with whatever bytes are stored, since a value's
 * data need not fit its type. Unfit input is refused with an empty optional, whereas unfit stored
 * data is still printed, with its byte count.
 */
#include "tools/devctl/RegistryText.h"

#include <cstring>

#include "platform/bytes/ByteOrder.h"
#include "platform/text/Format.h"
#include "platform/text/HexDigit.h"
#include "platform/text/WideText.h"

namespace devctl {

namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
    return plat::wideEqualsNoCase(plat::utf8ToWide(a), plat::utf8ToWide(b));
}

std::optional<uint32_t> parseDword(std::string_view text) {
    unsigned base = 10;
    // A bare "0x" is too short for this branch, stays decimal and fails at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    uint64_t v = 0;
    for (char c : text) {
        int d = plat::hexDigitValue(c);
        // hexDigitValue knows the letters a to f too, so the comparison with base is what refuses
        // them in a decimal number.
        if (d < 0 || static_cast<unsigned>(d) >= base)
            return std::nullopt;
        v = v * base + static_cast<unsigned>(d);
        // Checked after each digit, so the 64-bit sum cannot wrap: 4294967295 passes and
        // 4294967296 is refused.
        if (v > 0xFFFFFFFFULL)
            return std::nullopt;
    }
    return static_cast<uint32_t>(v);
}

std::optional<std::vector<uint8_t>> parseHex(std::string_view text) {
    std::vector<uint8_t> out;
    // Holds the first digit of a byte until the second arrives, and is -1 between bytes: "0a:1F"
    // gives 0x0A and 0x1F.
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == ':' || c == ',') {
            if (high >= 0)
                return std::nullopt;  // separators only between whole bytes
            continue;
        }
        int d = plat::hexDigitValue(c);
        if (d < 0)
            return std::nullopt;
        if (high < 0) {
            high = d;
        } else {
            out.push_back(static_cast<uint8_t>(high << 4 | d));
            high = -1;
        }
    }
    // An odd number of digits leaves half a byte over. Empty text passes and gives no bytes.
    if (high >= 0)
        return std::nullopt;
    return out;
}

std::u16string textOf(const std::vector<uint8_t>& data) {
    // The division drops an odd last byte: 5 bytes give 2 characters.
    std::u16string text(data.size() / 2, u'\0');
    std::memcpy(text.data(), data.data(), text.size() * 2);
    return text;
}

std::string hexBytes(const std::vector<uint8_t>& data) {
    std::string out;
    for (size_t i = 0; i < data.size(); ++i) {
        out += plat::formatAnsi(i ? " %02X" : "%02X", data[i]);
    }
    return out;
}

std::string quoted(std::u16string_view text) { return "\"" + plat::wideToUtf8(text) + "\""; }

}  // namespace

std::optional<plat::Hive> parseHive(std::string_view text) {
    if (equalsNoCase(text, "HKLM") || equalsNoCase(text, "HKEY_LOCAL_MACHINE"))
        return plat::Hive::LocalMachine;
    if (equalsNoCase(text, "HKCU") || equalsNoCase(text, "HKEY_CURRENT_USER"))
        return plat::Hive::CurrentUser;
    return std::nullopt;
}

const char* hiveName(plat::Hive hive) { return hive == plat::Hive::LocalMachine ? "HKLM" : "HKCU"; }

std::optional<plat::RegValue> parseValue(std::string_view type, std::string_view text, std::string* problem) {
    plat::RegValue value;
    if (equalsNoCase(type, "dword")) {
        auto v = parseDword(text);
        if (!v) {
            *problem = "not a 32-bit number: '" + std::string(text) + "'";
            return std::nullopt;
        }
        value.type = plat::kRegDword;
        // Lowest byte first, as describeValue reads it back: 22 is stored as 16 00 00 00.
        value.data = {static_cast<uint8_t>(*v), static_cast<uint8_t>(*v >> 8), static_cast<uint8_t>(*v >> 16),
                      static_cast<uint8_t>(*v >> 24)};
    } else if (equalsNoCase(type, "sz")) {
        std::u16string wide = plat::utf8ToWide(text);
        // The NUL is part of the stored data, so an empty text becomes 2 bytes.
        wide.push_back(u'\0');
        value.type = plat::kRegSz;
        value.data.resize(wide.size() * 2);
        std::memcpy(value.data.data(), wide.data(), value.data.size());
    } else if (equalsNoCase(type, "binary")) {
        auto bytes = parseHex(text);
        if (!bytes) {
            *problem = "not hex bytes: '" + std::string(text) + "'";
            return std::nullopt;
        }
        value.type = plat::kRegBinary;
        value.data = std::move(*bytes);
    } else {
        *problem = "unknown type '" + std::string(type) + "' (dword, sz or binary)";
        return std::nullopt;
    }
    return value;
}

std::string describeValue(std::u16string_view name, const plat::RegValue& value) {
    std::string out = name.empty() ? std::string("(default)") : plat::wideToUtf8(name);
    out += " = ";
    const auto& data = value.data;
    switch (value.type) {
    case plat::kRegDword:
        // Only 4 bytes can be read as a number; any other size is shown as hex.
        if (data.size() == 4) {
            uint32_t v = plat::bytes::readLE32(data.data());
            return out + plat::formatAnsi("REG_DWORD %u (0x%08X)", v, v);
        }
        return out + "REG_DWORD [" + hexBytes(data) + "] (" + std::to_string(data.size()) + " bytes)";
    case plat::kRegSz:
    case plat::kRegExpandSz: {
        std::u16string text = textOf(data);
        // One closing NUL is taken off before quoting; further ones stay in the text.
        bool terminated = !text.empty() && text.back() == u'\0';
        if (terminated)
            text.pop_back();
        out += value.type == plat::kRegSz ? "REG_SZ " : "REG_EXPAND_SZ ";
        out += quoted(text);
        if (!terminated || data.size() % 2)
            out += " (" + std::to_string(data.size()) + " bytes, no NUL)";
        return out;
    }
    case plat::kRegMultiSz: {
        out += "REG_MULTI_SZ";
        std::u16string text = textOf(data);
        size_t start = 0;
        // A NUL ends each string and an empty string ends the list, so a, NUL, b, NUL, NUL prints
        // "a" "b". A last string without a NUL runs to the end of the data.
        while (start < text.size()) {
            size_t end = text.find(u'\0', start);
            if (end == std::u16string::npos)
                end = text.size();
            if (end == start)
                break;
            out += " " + quoted(std::u16string_view(text).substr(start, end - start));
            start = end + 1;
        }
        return out;
    }
    case plat::kRegBinary: return out + "REG_BINARY " + std::to_string(data.size()) + " bytes: " + hexBytes(data);
    case plat::kRegNone: return out + "REG_NONE " + std::to_string(data.size()) + " bytes: " + hexBytes(data);
    default:
        return out + plat::formatAnsi("type %u", value.type) + " " + std::to_string(data.size()) +
               " bytes: " + hexBytes(data);
    }
}

}  // namespace devctl
