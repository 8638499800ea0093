// devctl reg-dump: prints a registry tree with every value.

#include <cstdio>

#include "platform/text/WideText.h"
#include "tools/devctl/Command.h"
#include "tools/devctl/RegistryText.h"

namespace devctl {

namespace {

// Prints a registry key, its values and then its subkeys, depth first, for one hive or for both
// when none is named. run resolves the hive and path, opens the starting key and hands it to
// dumpKey, which calls itself for the children it can open. A starting key that cannot be opened
// ends the command with 1, while such a child is passed over.
void dumpKey(const plat::RegistryKey& key) {
    std::string path = hiveName(key.hive());
    if (!key.path().empty())
        path += "\\" + plat::wideToUtf8(key.path());
    std::printf("%s\n", path.c_str());
    std::u16string name;
    plat::RegValue value;
    for (DWORD i = 0; key.enumValue(i, &name, &value) == 0; ++i) {
        std::printf("  %s\n", describeValue(name, value).c_str());
    }
    // The child names are collected first, so the enumeration by index is finished before any
    // child is opened.
    std::vector<std::u16string> children;
    for (DWORD i = 0; key.enumSubkey(i, &name) == 0; ++i)
        children.push_back(name);
    for (const auto& child : children) {
        // The root of a hive has an empty path, so its children are joined without a leading
        // backslash.
        std::u16string childPath = key.path().empty() ? child : key.path() + u"\\" + child;
        if (auto sub = plat::RegistryKey::open(key.hive(), childPath)) {
            dumpKey(*sub);
        }
    }
}

int run(const Args& args) {
    if (args.size() > 2) {
        std::fprintf(stderr, "usage: devctl reg-dump [HKLM|HKCU] [key path]\n");
        return 2;
    }
    std::vector<plat::Hive> hives = {plat::Hive::LocalMachine, plat::Hive::CurrentUser};
    if (!args.empty()) {
        auto hive = parseHive(args[0]);
        if (!hive) {
            std::fprintf(stderr, "devctl: reg-dump: unknown hive '%s' (HKLM or HKCU)\n", args[0].c_str());
            return 2;
        }
        hives = {*hive};
    }
    std::u16string path = args.size() > 1 ? plat::utf8ToWide(args[1]) : std::u16string();
    for (plat::Hive hive : hives) {
        LONG error = 0;
        auto key = plat::RegistryKey::open(hive, path, &error);
        if (!key) {
            std::fprintf(stderr, "devctl: reg-dump: cannot open %s\\%s (error %d)\n", hiveName(hive),
                         plat::wideToUtf8(path).c_str(), static_cast<int>(error));
            return 1;
        }
        dumpKey(*key);
    }
    return 0;
}

const CommandRegistration registration({"reg-dump", "reg-dump [HKLM|HKCU] [key path]",
                                        "print registry keys and values (binary as hex)", &run});

}  // namespace

}  // namespace devctl
