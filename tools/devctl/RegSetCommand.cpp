// devctl reg-set: writes one registry value, creating its key.

#include <cstdio>

#include "platform/text/WideText.h"
#include "tools/devctl/Command.h"
#include "tools/devctl/RegistryText.h"

namespace devctl {

namespace {

// Writes one typed value under a key that is created if needed. Hive and value are parsed before
// the registry is touched, so bad arguments end with 2 and leave no new key behind, while a failed
// create or write ends with 1.
int run(const Args& args) {
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: devctl reg-set HKLM|HKCU <key path> <name> dword|sz|binary <value>\n");
        return 2;
    }
    auto hive = parseHive(args[0]);
    if (!hive) {
        std::fprintf(stderr, "devctl: reg-set: unknown hive '%s' (HKLM or HKCU)\n", args[0].c_str());
        return 2;
    }
    std::string problem;
    auto value = parseValue(args[3], args[4], &problem);
    if (!value) {
        std::fprintf(stderr, "devctl: reg-set: %s\n", problem.c_str());
        return 2;
    }
    LONG error = 0;
    auto key = plat::RegistryKey::create(*hive, plat::utf8ToWide(args[1]), nullptr, &error);
    if (key) {
        // The bytes go in as parseValue laid them out. For sz the size therefore includes the NUL:
        // "ab" is written as 6 bytes.
        error = key->set(plat::utf8ToWide(args[2]), value->type, value->data.data(), value->data.size());
    }
    if (error != 0) {
        std::fprintf(stderr, "devctl: reg-set: cannot write %s\\%s\\%s (error %d)\n", hiveName(*hive), args[1].c_str(),
                     args[2].c_str(), static_cast<int>(error));
        return 1;
    }
    return 0;
}

const CommandRegistration registration({"reg-set", "reg-set HIVE path name dword|sz|binary value",
                                        "write a registry value (creates the key)", &run});

}  // namespace

}  // namespace devctl
