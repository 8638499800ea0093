#include "platform/telephony/TelephonyConfig.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Error.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/telephony/TelephonyConfigFile.h"
#include "platform/text/WideText.h"

namespace plat {

namespace {

std::filesystem::path configPath() {
    return DeviceRoot::systemDir() / "telephony.conf";
}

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

}  // namespace

std::vector<std::u16string> telephonyLineNames() {
    std::vector<std::u16string> names;
    for (const TelephonyLine& line : TelephonyConfig::load().lines) {
        names.push_back(line.name);
    }
    return names;
}

const TelephonyPort* TelephonyConfig::findPort(std::u16string_view name) const {
    std::u16string wanted = withoutColon(name);
    for (const TelephonyPort& port : ports) {
        if (wideEqualsNoCase(withoutColon(port.name), wanted)) {
            return &port;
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
                continue;
            }
            line.provider = wideValue(section, "provider");
            line.port = wideValue(section, "port");
            std::string modem = section.value("modem").value_or("0");
            line.deviceSpecific = (modem == "1" || modem == "yes" || modem == "true") ? 1u : 0u;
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
        }
    }
    return config;
}

TelephonyConfig TelephonyConfig::load() {
    std::ifstream in(configPath(), std::ios::binary);
    if (!in) {
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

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
        out += std::string("modem=") + ((l.deviceSpecific & 1) ? "1" : "0") + "\n";
    }
    for (const TelephonyPort& p : ports) {
        out += "[port]\nname=" + wideToUtf8(p.name) + "\npath=" + p.hostPath + "\n";
        if (!p.kind.empty()) {
            out += "kind=" + wideToUtf8(p.kind) + "\n";
        }
    }
    return out;
}

DWORD TelephonyConfig::save() const {
    std::filesystem::path path = configPath();
    std::filesystem::path temp = path;
    temp += ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            return kErrAccessDenied;
        }
        out << format();
        if (!out) {
            return kErrDiskFull;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return ec ? kErrAccessDenied : kErrSuccess;
}

}  // namespace plat
