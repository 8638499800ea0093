/*
 * Turns property ids, types, values and sort orders into one-line text for devctl's database
 * commands, and resolves their optional volume argument. describeSortOrder and describeProperty
 * share propertyId and typeName, so an id or type reads the same in both outputs. Text values pass
 * through quoted, which keeps a value on one line whatever it contains.
 */
#include "tools/devctl/DatabaseText.h"

#include <cstdio>

#include "platform/Error.h"
#include "platform/text/WideText.h"

namespace devctl {

namespace {

// A type value outside the listed ones leaves the switch and is shown as "?".
const char* typeName(plat::PropType type) {
    switch (type) {
    case plat::PropType::I2: return "I2";
    case plat::PropType::I4: return "I4";
    case plat::PropType::UI2: return "UI2";
    case plat::PropType::UI4: return "UI4";
    case plat::PropType::FileTime: return "FILETIME";
    case plat::PropType::String: return "STRING";
    case plat::PropType::Blob: return "BLOB";
    }
    return "?";
}

// The limit 0x1000 picks the notation: 311 becomes "311", 0x8701 becomes "0x8701".
std::string propertyId(uint16_t id) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, id < 0x1000 ? "%u" : "0x%04x", static_cast<unsigned>(id));
    return buffer;
}

std::string quoted(const std::string& utf8) {
    std::string out = "\"";
    // The bytes must be unsigned. Where char is signed, the UTF-8 bytes from 0x80 up would be
    // negative, pass the test for values below 0x20 and be escaped. As it stands they are copied
    // unchanged, while a newline becomes \x0a.
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

std::optional<plat::VolumeId> volumeFromArgument(const char* command, const std::string* volumeFile) {
    if (!volumeFile) {
        // Volume 0 stands for the object store here, yet the same 0 from mountVolume means
        // failure. The failure is therefore returned as nullopt, and callers must test the
        // optional itself, not the id in it.
        return plat::VolumeId{0};
    }
    plat::VolumeId volume = plat::mountVolume(plat::utf8ToWide(*volumeFile), false);
    if (volume == 0) {
        std::fprintf(stderr, "devctl: %s: cannot mount the volume %s (error %u)\n", command, volumeFile->c_str(),
                     static_cast<unsigned>(plat::lastError()));
        return std::nullopt;
    }
    return volume;
}

std::string describeSortOrder(const plat::SortOrder& order) {
    std::string out = propertyId(order.propId) + " " + typeName(order.type);
    if (order.descending) {
        out += " desc";
    }
    if (order.ignoreCase) {
        out += " nocase";
    }
    if (order.unknownFirst) {
        out += " unknown-first";
    }
    return out;
}

std::string describeProperty(const plat::Property& p) {
    std::string out = propertyId(p.id) + ":" + typeName(p.type) + "=";
    char buffer[32];
    switch (p.type) {
    case plat::PropType::I2:
    case plat::PropType::I4:
    case plat::PropType::UI2:
    case plat::PropType::UI4: out += std::to_string(p.integer); break;
    case plat::PropType::FileTime:
        // High half first, each padded to eight digits; without the padding a low half of 1 would
        // shift the digits of the high half.
        std::snprintf(buffer, sizeof buffer, "0x%08x%08x", static_cast<unsigned>(p.fileTime.dwHighDateTime),
                      static_cast<unsigned>(p.fileTime.dwLowDateTime));
        out += buffer;
        break;
    case plat::PropType::String: out += quoted(plat::wideToUtf8(p.text)); break;
    case plat::PropType::Blob:
        // The space goes before each byte except the first, so there is none at the end. An empty
        // blob leaves nothing after the "=".
        for (size_t i = 0; i < p.blob.size(); ++i) {
            std::snprintf(buffer, sizeof buffer, i == 0 ? "%02x" : " %02x", p.blob[i]);
            out += buffer;
        }
        break;
    }
    return out;
}

}  // namespace devctl
