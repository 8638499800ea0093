// devctl reg-delete: deletes a registry value, or a key with its subtree.

#include <cstdio>

#include "platform/text/WideText.h"
#include "tools/devctl/Command.h"
#include "tools/devctl/RegistryText.h"

namespace devctl {

namespace {

// Deletes one value when a name is given, otherwise the key at the path with everything below it.
// Both branches leave their result in one error variable, which decides between the message with
// exit code 1 and a silent 0; bad arguments give 2.
int run(const Args& args) {
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: devctl reg-delete HKLM|HKCU <key path> [value name]\n");
        return 2;
    }
    auto hive = parseHive(args[0]);
    if (!hive) {
        std::fprintf(stderr, "devctl: reg-delete: unknown hive '%s' (HKLM or HKCU)\n", args[0].c_str());
        return 2;
    }
    std::u16string path = plat::utf8ToWide(args[1]);
    LONG error = 0;
    // The argument count decides, so an empty third argument still means a value, the one with the
    // empty name, and does not delete the key.
    if (args.size() == 3) {
        auto key = plat::RegistryKey::open(*hive, path, &error);
        if (key)
            error = key->deleteValue(plat::utf8ToWide(args[2]));
    } else {
        error = plat::RegistryKey::deleteKey(*hive, path);
    }
    if (error != 0) {
        std::fprintf(stderr, "devctl: reg-delete: cannot delete %s\\%s%s%s (error %d)\n", hiveName(*hive),
                     args[1].c_str(), args.size() == 3 ? " value " : "", args.size() == 3 ? args[2].c_str() : "",
                     static_cast<int>(error));
        return 1;
    }
    return 0;
}

const CommandRegistration registration({"reg-delete", "reg-delete HIVE path [name]",
                                        "delete a value, or a key with its subtree", &run});

}  // namespace

}  // namespace devctl
