// devctl: looks into and changes a device root ($VELMORA_DEVICE, else ./device).

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/devctl/Command.h"

namespace devctl {

static std::vector<Command>& registry() {
    static std::vector<Command> all;
    return all;
}

const std::vector<Command>& commands() { return registry(); }

CommandRegistration::CommandRegistration(Command command) {
    auto& all = registry();
    auto at = std::lower_bound(all.begin(), all.end(), command.name,
                               [](const Command& c, const std::string& n) { return c.name < n; });
    all.insert(at, std::move(command));
}

}  // namespace devctl

static void printHelp() {
    std::printf("usage: devctl <command> [arguments]\n\ncommands:\n");
    for (const auto& c : devctl::commands()) {
        std::printf("  %-40s %s\n", c.usage.c_str(), c.summary.c_str());
    }
}

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "help" || std::string(argv[1]) == "--help") {
        printHelp();
        return argc < 2 ? 2 : 0;
    }
    std::string name = argv[1];
    devctl::Args args(argv + 2, argv + argc);
    for (const auto& c : devctl::commands()) {
        if (c.name == name) {
            return c.run(args);
        }
    }
    std::fprintf(stderr, "devctl: unknown command '%s'\n", name.c_str());
    printHelp();
    return 2;
}
