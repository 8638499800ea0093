// devctl ras: the device's dial-up phone book and its connections;
// "ras hangup HANDLE" asks the owning process to hang a connection up.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ras/RasConnectionTable.h"
#include "platform/ras/RasDialer.h"
#include "platform/ras/RasPhoneBook.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"
#include "tools/devctl/Command.h"

namespace devctl {

namespace {

// With no arguments, prints the dial-up entries named under the registry key Comm\RasBook and then
// the rows of the connection table; with "hangup" and a handle, passes the handle to the dialer.
// The registry supplies only the entry names, while the phone book functions supply the details
// printed for them. The registration object at the end puts run into devctl's command table. What
// run returns is 0 for success, 1 when the hang-up fails and 2 for bad arguments.
const char* stateName(DWORD state) {
    switch (state) {
    case plat::ras::RASCS_Connected: return "connected";
    case plat::ras::RASCS_Disconnected: return "disconnected";
    // Any state other than the two above counts as a call still being set up.
    default: return "dialling";
    }
}

// Takes the first octet from the high byte, so 0xC0A80001 prints as 192.168.0.1.
std::string ipText(DWORD a) {
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." + std::to_string((a >> 8) & 255) +
           "." + std::to_string(a & 255);
}

int list() {
    auto book = plat::RegistryKey::open(plat::Hive::CurrentUser, u"Comm\\RasBook");
    std::u16string name;
    // A key that cannot be opened skips the loop, and the connections are still listed. The first
    // nonzero result of enumSubkey ends the walk.
    for (DWORD i = 0; book && book->enumSubkey(i, &name) == 0; ++i) {
        plat::ras::RasEntry entry;
        if (plat::ras::RasPhoneBook::getEntryProperties(name, &entry) != 0)
            continue;
        plat::ras::RasDialParams params;
        bool hasPassword = false;
        plat::ras::RasPhoneBook::getEntryDialParams(name, &params, &hasPassword);
        // Only the presence of a password is shown, not the password itself.
        std::printf("entry %s\n  number: %s\n  device: %s (%s)\n  user: %s%s\n", plat::wideToUtf8(name).c_str(),
                    plat::wideToUtf8(entry.localPhoneNumber).c_str(), plat::wideToUtf8(entry.deviceName).c_str(),
                    plat::wideToUtf8(entry.deviceType).c_str(), plat::wideToUtf8(params.userName).c_str(),
                    hasPassword ? " (password stored)" : "");
        if (entry.ipAddrDns != 0)
            std::printf("  name servers: %s %s\n", ipText(entry.ipAddrDns).c_str(), ipText(entry.ipAddrDnsAlt).c_str());
        std::printf("  options: 0x%08x\n", static_cast<unsigned>(entry.options));
    }
    for (const plat::ras::RasConnectionRow& row : plat::ras::RasConnectionTable::rows()) {
        std::printf("connection %u: %s on %s, %s (error %u), process %u\n", static_cast<unsigned>(row.handle),
                    plat::wideToUtf8(row.entryName).c_str(), plat::wideToUtf8(row.deviceName).c_str(),
                    stateName(row.state), static_cast<unsigned>(row.error), static_cast<unsigned>(row.ownerPid));
    }
    return 0;
}

int run(const Args& args) {
    if (args.empty())
        return list();
    if (args.size() == 2 && args[0] == "hangup") {
        char* end = nullptr;
        unsigned long handle = std::strtoul(args[1].c_str(), &end, 10);
        // "12x" leaves end at the x and is refused; an empty text parses as 0, which is refused as
        // a handle.
        if (!end || *end != 0 || handle == 0) {
            std::fprintf(stderr, "devctl: ras: bad handle '%s'\n", args[1].c_str());
            return 2;
        }
        DWORD rc = plat::ras::RasDialer::hangUp(static_cast<plat::ras::HRASCONN>(handle));
        if (rc != 0) {
            std::fprintf(stderr, "devctl: ras: no connection %lu (%u)\n", handle, static_cast<unsigned>(rc));
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "usage: devctl ras [hangup HANDLE]\n");
    return 2;
}

const CommandRegistration registration({"ras", "ras [hangup HANDLE]",
                                        "dial-up phone book entries and connections; hang one up", &run});

}  // namespace

}  // namespace devctl
