/*
 * Turns the telephony configuration file into lists of lines, ports and operators plus one radio
 * record, and writes them back. load() reads the whole file and passes it to parse(), which sorts
 * sections by their kind and keeps file order within each list. save() goes the other way through
 * format(), so a change is made by loading, editing the fields and saving. Nothing is cached here,
 * so each load() sees the file as it is then.
 */
#include "platform/telephony/TelephonyConfig.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Error.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/telephony/TapiTypes.h"
#include "platform/telephony/TelephonyConfigFile.h"
#include "platform/text/WideText.h"

namespace plat {

namespace {

std::filesystem::path configPath() { return DeviceRoot::systemDir() / "telephony.conf"; }

// Strips colons and spaces from the end, so that "COM1:" and "COM1" name the same port.
std::u16string withoutColon(std::u16string_view name) {
    std::u16string n(name);
    while (!n.empty() && (n.back() == u':' || n.back() == u' ')) {
        n.pop_back();
    }
    return n;
}

std::u16string wideValue(const TelephonyConfigSection& section, std::string_view key) {
    return utf8ToWide(section.value(key).value_or(""));
}

// The fallback applies whenever parseConfigNumber() yields no number.
LONG numberValue(const TelephonyConfigSection& section, std::string_view key, LONG fallback) {
    return parseConfigNumber(section.value(key).value_or("")).value_or(fallback);
}

// Keeps two cases apart: "none" is an empty optional, a request that is never answered, while a
// text that yields no number becomes 0, a reply of success.
std::optional<LONG> replyValue(const TelephonyConfigSection& section, std::string_view key) {
    if (section.value(key).value_or("") == "none") {
        return std::nullopt;
    }
    return numberValue(section, key, 0);
}

// Writes the empty optional as the "none" that replyValue() reads, so it survives saving and
// loading.
std::string formatReply(const std::optional<LONG>& value) { return value ? formatConfigCode(*value) : "none"; }

TelephonyRadio parseRadio(const TelephonyConfigSection& section) {
    TelephonyRadio radio;
    radio.registered = wideValue(section, "registered");
    // The delay set by the record's own initializer serves as the fallback, so that default is
    // kept in one place.
    radio.replyDelayMs = static_cast<DWORD>(numberValue(section, "reply-delay-ms", LONG(radio.replyDelayMs)));
    radio.registerReply = replyValue(section, "register-reply");
    radio.unregisterReply = replyValue(section, "unregister-reply");
    radio.registerError = numberValue(section, "register-error", 0);
    radio.unregisterError = numberValue(section, "unregister-error", 0);
    radio.operatorError = numberValue(section, "operator-error", 0);
    return radio;
}

TelephonyOperator parseOperator(const TelephonyConfigSection& section) {
    TelephonyOperator op;
    op.numeric = wideValue(section, "numeric");
    op.longName = wideValue(section, "long");
    op.shortName = wideValue(section, "short");
    op.validFields = static_cast<DWORD>(numberValue(section, "valid", LONG(op.validFields)));
    op.forbidden = numberValue(section, "forbidden", 0) != 0;
    return op;
}

}  // namespace

std::vector<std::u16string> telephonyLineNames() {
    std::vector<std::u16string> names;
    for (const TelephonyLine& line : TelephonyConfig::load().lines) {
        names.push_back(line.name);
    }
    return names;
}

// The first match wins. The pointer leads into this object's list and is good only while the
// object lives and its ports are not changed.
const TelephonyPort* TelephonyConfig::findPort(std::u16string_view name) const {
    std::u16string wanted = withoutColon(name);
    for (const TelephonyPort& port : ports) {
        if (wideEqualsNoCase(withoutColon(port.name), wanted)) {
            return &port;
        }
    }
    return nullptr;
}

const TelephonyOperator* TelephonyConfig::findOperator(DWORD format, std::u16string_view name) const {
    for (const TelephonyOperator& op : operators) {
        bool match = false;
        switch (format) {
        // Numbers must match exactly, while the two text names ignore case.
        case tapi::LINEOPFORMAT_NUMERIC: match = op.numeric == name; break;
        case tapi::LINEOPFORMAT_ALPHALONG: match = wideEqualsNoCase(op.longName, name); break;
        case tapi::LINEOPFORMAT_ALPHASHORT: match = wideEqualsNoCase(op.shortName, name); break;
        default: break;
        }
        // Without the check for an empty name, a search for "" would find the first operator that
        // lacks the name asked for. An unknown format matches nothing.
        if (match && !name.empty()) {
            return &op;
        }
    }
    return nullptr;
}

TelephonyConfig TelephonyConfig::parse(std::string_view text) {
    TelephonyConfig config;
    for (const TelephonyConfigSection& section : parseTelephonyConfig(text)) {
        if (section.isNamed("line")) {
            TelephonyLine line;
            line.name = wideValue(section, "name");
            if (line.name.empty()) {
                // A line without a name is left out and takes no device id, so the lines after it
                // move up by one.
                continue;
            }
            line.provider = wideValue(section, "provider");
            line.port = wideValue(section, "port");
            std::string modem = section.value("modem").value_or("0");
            // Spelling counts: "1", "yes" and "true" are accepted in lower case only, and the
            // cellular flag below takes nothing but "1".
            line.deviceSpecific = (modem == "1" || modem == "yes" || modem == "true") ? 1u : 0u;
            line.cellular = section.value("cellular").value_or("0") == "1";
            config.lines.push_back(std::move(line));
        } else if (section.isNamed("port")) {
            TelephonyPort port;
            port.name = wideValue(section, "name");
            if (port.name.empty()) {
                continue;
            }
            port.hostPath = section.value("path").value_or("");
            port.kind = wideValue(section, "kind");
            config.ports.push_back(std::move(port));
        } else if (section.isNamed("radio")) {
            // A later [radio] section replaces an earlier one completely, including the keys it
            // does not mention.
            config.radio = parseRadio(section);
        } else if (section.isNamed("operator")) {
            TelephonyOperator op = parseOperator(section);
            // One name of the three is enough to keep an operator; a section with none could never
            // be found.
            if (!op.numeric.empty() || !op.longName.empty() || !op.shortName.empty()) {
                config.operators.push_back(std::move(op));
            }
        }
    }
    return config;
}

TelephonyConfig TelephonyConfig::load() {
    std::ifstream in(configPath(), std::ios::binary);
    if (!in) {
        // A file that cannot be opened gives an empty configuration with the default radio, not an
        // error.
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

// The text is built from the fields alone, so anything else in the file, such as sections of other
// kinds, is gone after a save.
std::string TelephonyConfig::format() const {
    std::string out;
    for (const TelephonyLine& l : lines) {
        out += "[line]\nname=" + wideToUtf8(l.name) + "\n";
        if (!l.provider.empty()) {
            out += "provider=" + wideToUtf8(l.provider) + "\n";
        }
        if (!l.port.empty()) {
            out += "port=" + wideToUtf8(l.port) + "\n";
        }
        // Only the lowest bit is kept: a value of 3 is written as modem=1 and reads back as 1.
        out += std::string("modem=") + ((l.deviceSpecific & 1) ? "1" : "0") + "\n";
        if (l.cellular) {
            out += "cellular=1\n";
        }
    }
    for (const TelephonyPort& p : ports) {
        out += "[port]\nname=" + wideToUtf8(p.name) + "\npath=" + p.hostPath + "\n";
        if (!p.kind.empty()) {
            out += "kind=" + wideToUtf8(p.kind) + "\n";
        }
    }
    const TelephonyRadio defaults;
    const TelephonyRadio& r = radio;
    // The radio section is left out while all its values are the defaults, because parse() then
    // arrives at the same record. One value that differs brings out the whole section.
    if (!r.registered.empty() || r.replyDelayMs != defaults.replyDelayMs || r.registerReply != defaults.registerReply ||
        r.unregisterReply != defaults.unregisterReply || r.registerError != 0 || r.unregisterError != 0 ||
        r.operatorError != 0) {
        out += "[radio]\nregistered=" + wideToUtf8(r.registered) + "\n";
        out += "reply-delay-ms=" + std::to_string(r.replyDelayMs) + "\n";
        out += "register-reply=" + formatReply(r.registerReply) + "\n";
        out += "unregister-reply=" + formatReply(r.unregisterReply) + "\n";
        out += "register-error=" + formatConfigCode(r.registerError) + "\n";
        out += "unregister-error=" + formatConfigCode(r.unregisterError) + "\n";
        out += "operator-error=" + formatConfigCode(r.operatorError) + "\n";
    }
    for (const TelephonyOperator& op : operators) {
        out += "[operator]\nnumeric=" + wideToUtf8(op.numeric) + "\nlong=" + wideToUtf8(op.longName) +
               "\nshort=" + wideToUtf8(op.shortName) + "\nvalid=" + std::to_string(op.validFields) +
               "\nforbidden=" + (op.forbidden ? "1" : "0") + "\n";
    }
    return out;
}

DWORD TelephonyConfig::save() const {
    std::filesystem::path path = configPath();
    std::filesystem::path temp = path;
    // The new text goes to a file beside the real one, so the rename stays within one directory.
    temp += ".new";
    {
        // The block closes the stream before the rename, which flushes it and lets systems that
        // refuse to move an open file do so.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            return kErrAccessDenied;
        }
        out << format();
        // A failure noticed here returns before the rename, so the previous configuration stays in
        // place.
        if (!out) {
            return kErrDiskFull;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return ec ? kErrAccessDenied : kErrSuccess;
}

}  // namespace plat
