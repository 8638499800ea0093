/*
 * Moves a scripted SIM card between sim.conf and memory. load() hands the file's text to parse(),
 * which fills in defaults for missing keys, and save() writes what format() produces, in the form
 * parse() reads. Nothing is cached, so each load() reflects the file as it is then.
 */
#include "platform/sim/SimCard.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Error.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/telephony/TelephonyConfigFile.h"
#include "platform/text/Format.h"
#include "platform/text/HexDigit.h"

namespace plat {

namespace {

std::filesystem::path configPath() { return DeviceRoot::systemDir() / "sim.conf"; }

// A missing key and a value that is no number both give 0, which stands for "no error".
LONG codeValue(const TelephonyConfigSection& section, std::string_view key) {
    return parseConfigNumber(section.value(key).value_or("")).value_or(0);
}

}  // namespace

std::optional<std::vector<BYTE>> parseHexBytes(std::string_view text) {
    std::vector<BYTE> bytes;
    // The first digit of a pair, or -1 between pairs. For "29", high becomes 2, then 2 << 4 | 9
    // gives 0x29. Blanks may stand only between pairs, so "2 9" is refused, while empty text gives
    // an empty vector.
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (high >= 0)
                return std::nullopt;  // a lone digit
            continue;
        }
        int digit = hexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<BYTE>(high << 4 | digit));
            high = -1;
        }
    }
    if (high >= 0)
        return std::nullopt;
    return bytes;
}

// With duplicate ids the first file wins. The pointer leads into files, so it holds only until
// that vector changes or the card goes.
const SimFile* SimCard::findFile(DWORD id) const {
    for (const SimFile& file : files) {
        if (file.id == id)
            return &file;
    }
    return nullptr;
}

SimCard SimCard::parse(std::string_view text) {
    SimCard card;
    for (const TelephonyConfigSection& section : parseTelephonyConfig(text)) {
        if (section.isNamed("sim")) {
            // Only the exact value "0" means no SIM; a missing key counts as present. If [sim] is
            // repeated, the last section wins.
            card.present = section.value("present").value_or("1") != "0";
            card.initError = codeValue(section, "init-error");
        } else if (section.isNamed("file")) {
            std::optional<int32_t> id = parseConfigNumber(section.value("id").value_or(""), 16);
            std::optional<std::vector<BYTE>> data = parseHexBytes(section.value("data").value_or(""));
            // Ids must fit 16 bits. A missing data key is no reason to skip: it parses as empty
            // text and gives a file of zero bytes.
            if (!id || *id < 0 || *id > 0xFFFF || !data)
                continue;
            card.files.push_back({static_cast<DWORD>(*id), std::move(*data), codeValue(section, "error")});
        }
    }
    return card;
}

std::string SimCard::format() const {
    std::string out =
        std::string("[sim]\npresent=") + (present ? "1" : "0") + "\ninit-error=" + formatConfigCode(initError) + "\n";
    for (const SimFile& file : files) {
        // The id is written in hexadecimal without a prefix because parse() reads it with base 16.
        out += formatAnsi("[file]\nid=%04X\ndata=", static_cast<unsigned>(file.id));
        for (size_t i = 0; i < file.data.size(); ++i)
            out += formatAnsi(i == 0 ? "%02X" : " %02X", unsigned{file.data[i]});
        out += "\nerror=" + formatConfigCode(file.readError) + "\n";
    }
    return out;
}

SimCard SimCard::load() {
    std::ifstream in(configPath(), std::ios::binary);
    if (!in) {
        SimCard none;
        // A SimCard is present by default, so this has to be cleared explicitly.
        none.present = false;
        return none;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

DWORD SimCard::save() const {
    std::filesystem::path path = configPath();
    std::filesystem::path temp = path;
    // The text is written under a second name in the same folder and then renamed over sim.conf,
    // so the old file stays in place until the new one is written.
    temp += ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return kErrAccessDenied;
        out << format();
        if (!out)
            return kErrDiskFull;
    }
    // The block above has closed the stream, and with that flushed it, before the file is renamed.
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return ec ? kErrAccessDenied : kErrSuccess;
}

}  // namespace plat
