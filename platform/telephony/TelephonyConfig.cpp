#include "platform/telephony/TelephonyConfig.h"

#include <fstream>
#include <sstream>

#include "platform/fs/DeviceRoot.h"
#include "platform/telephony/TelephonyConfigFile.h"
#include "platform/text/WideText.h"

namespace plat {

std::vector<std::u16string> telephonyLineNames() {
    std::ifstream in(DeviceRoot::systemDir() / "telephony.conf", std::ios::binary);
    if (!in) {
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::u16string> names;
    for (const auto& section : parseTelephonyConfig(text.str())) {
        if (!section.isNamed("line")) {
            continue;
        }
        auto name = section.value("name");
        if (name && !name->empty()) {
            names.push_back(utf8ToWide(*name));
        }
    }
    return names;
}

}  // namespace plat
