#include <fstream>
#include <sstream>

#include "platform/Error.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/telephony/TelephonyConfig.h"
#include "platform/text/WideText.h"

namespace plat {

namespace {

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::u16string withoutColon(std::u16string_view name)
{
    std::u16string n(name);
    while (!n.empty() && (n.back() == u':' || n.back() == u' '))
        n.pop_back();
    return n;
}

std::filesystem::path configPath()
{
    return DeviceRoot::systemDir() / "telephony.conf";
}

}  // namespace

const TelephonyPort* TelephonyConfig::findPort(std::u16string_view name) const
{
    std::u16string wanted = withoutColon(name);
    for (const TelephonyPort& port : ports) {
        if (wideEqualsNoCase(withoutColon(port.name), wanted))
            return &port;
    }
    return nullptr;
}

TelephonyConfig TelephonyConfig::parse(std::string_view text)
{
    TelephonyConfig config;
    enum class Section { None, Line, Port } section = Section::None;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            std::string_view name = trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
            if (name == "line") {
                section = Section::Line;
                config.lines.emplace_back();
            } else if (name == "port") {
                section = Section::Port;
                config.ports.emplace_back();
            } else {
                section = Section::None;
            }
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        std::string_view key = trim(line.substr(0, eq));
        std::string_view value = trim(line.substr(eq + 1));
        if (section == Section::Line) {
            TelephonyLine& l = config.lines.back();
            if (key == "name")
                l.name = utf8ToWide(value);
            else if (key == "provider")
                l.provider = utf8ToWide(value);
            else if (key == "port")
                l.port = utf8ToWide(value);
            else if (key == "modem")
                l.deviceSpecific = (value == "1" || value == "yes" || value == "true") ? 1u : 0u;
        } else if (section == Section::Port) {
            TelephonyPort& p = config.ports.back();
            if (key == "name")
                p.name = utf8ToWide(value);
            else if (key == "path")
                p.hostPath = std::string(value);
            else if (key == "kind")
                p.kind = utf8ToWide(value);
        }
    }
    return config;
}

TelephonyConfig TelephonyConfig::load()
{
    std::ifstream in(configPath(), std::ios::binary);
    if (!in)
        return {};
    std::stringstream buffer;
    buffer << in.rdbuf();
    return parse(buffer.str());
}

std::string TelephonyConfig::format() const
{
    std::string out;
    for (const TelephonyLine& l : lines) {
        out += "[line]\nname=" + wideToUtf8(l.name) + "\n";
        if (!l.provider.empty())
            out += "provider=" + wideToUtf8(l.provider) + "\n";
        if (!l.port.empty())
            out += "port=" + wideToUtf8(l.port) + "\n";
        out += std::string("modem=") + ((l.deviceSpecific & 1) ? "1" : "0") + "\n";
    }
    for (const TelephonyPort& p : ports) {
        out += "[port]\nname=" + wideToUtf8(p.name) + "\npath=" + p.hostPath + "\n";
        if (!p.kind.empty())
            out += "kind=" + wideToUtf8(p.kind) + "\n";
    }
    return out;
}

DWORD TelephonyConfig::save() const
{
    std::filesystem::path path = configPath();
    std::filesystem::path temp = path;
    temp += ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return kErrAccessDenied;
        out << format();
        if (!out)
            return kErrDiskFull;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return ec ? kErrAccessDenied : kErrSuccess;
}

}  // namespace plat
