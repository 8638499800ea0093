// devctl: looks into and changes a device root ($VELMORA_DEVICE, else ./device).

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/devctl/Command.h"

namespace devctl {

// Holds the table of commands and passes the program's arguments to the one named first. The
// command files define static CommandRegistration objects, whose constructor inserts a command
// into the table, and main returns what that command's run returns. The table is a local static,
// created on first use, so it exists whichever registration is constructed first.
static std::vector<Command>& registry() {
    static std::vector<Command> all;
    return all;
}

const std::vector<Command>& commands() { return registry(); }

CommandRegistration::CommandRegistration(Command command) {
    auto& all = registry();
    // Inserting at the lower bound keeps the table sorted by name, so the help lists the same
    // order however the registrations run.
    auto at = std::lower_bound(all.begin(), all.end(), command.name,
                               [](const Command& c, const std::string& n) { return c.name < n; });
    all.insert(at, std::move(command));
}

}  // namespace devctl

static void printHelp(std::FILE* stream) {
    std::fprintf(stream,
                 "usage: devctl <command> [arguments]\n"
                 "       devctl [<command>] --help, devctl help [<command>]\n"
                 "Looks into and changes a device root ($VELMORA_DEVICE, else ./device).\n\ncommands:\n");
    for (const auto& c : devctl::commands()) {
        std::fprintf(stream, "  %-40s %s\n", c.usage.c_str(), c.summary.c_str());
    }
}

int main(int argc, char** argv) {
    // With argc 0 there is no program name to skip, and the list is empty.
    const devctl::Args all(argv + (argc > 0 ? 1 : 0), argv + argc);
    // "--help" anywhere answers before any command runs, so that it never
    // touches the device; the command it is about is the first word, or the
    // one after a leading "help" or "--help".
    if (std::find(all.begin(), all.end(), "--help") != all.end() || (!all.empty() && all[0] == "help")) {
        const bool helpFirst = !all.empty() && (all[0] == "help" || all[0] == "--help");
        // "reg-dump --help" looks at word 0 and "help reg-dump" at word 1. For a bare "help" the
        // index is past the end, so nothing matches and the general help is printed.
        const size_t at = helpFirst ? 1 : 0;
        const auto named = std::find_if(devctl::commands().begin(), devctl::commands().end(),
                                        [&](const devctl::Command& c) { return at < all.size() && c.name == all[at]; });
        if (named != devctl::commands().end()) {
            std::printf("usage: devctl %s\n%s\n", named->usage.c_str(), named->summary.c_str());
        } else {
            printHelp(stdout);
        }
        return 0;
    }
    if (all.empty()) {
        printHelp(stderr);
        return 2;
    }
    const std::string& name = all[0];
    devctl::Args args(all.begin() + 1, all.end());
    for (const auto& c : devctl::commands()) {
        if (c.name == name) {
            return c.run(args);
        }
    }
    std::fprintf(stderr, "devctl: unknown %s '%s'\n", name.starts_with('-') ? "option" : "command", name.c_str());
    printHelp(stderr);
    return 2;
}
