// devctl flat-export: writes the connection database into an export file.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/database/FlatFileExport.h"
#include "platform/Error.h"
#include "platform/text/WideText.h"
#include "tools/devctl/Command.h"

namespace devctl {

namespace {

// Turns the command line into the arguments of MakeFlatFileFromDatabase, which does the whole
// export. The first argument is the device path and the options follow in any order; an unknown
// option, or --corporate without a level, ends in usage before anything is written.
int usage() {
    std::fprintf(stderr, "usage: devctl flat-export DEVICE_PATH [--overrides] [--corporate LEVEL]\n");
    return 2;
}

int run(const Args& args) {
    if (args.empty()) {
        return usage();
    }
    int overrides = 0;
    int corporate = 0;
    // Stays 0 unless --corporate sets it, and is passed on together with the corporate flag.
    DWORD level = 0;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--overrides") {
            overrides = 1;
        } else if (args[i] == "--corporate" && i + 1 < args.size()) {
            corporate = 1;
            // The increment consumes the level, so the loop does not take it for an option. Base
            // 10 is fixed: "010" means 10, not 8.
            level = static_cast<DWORD>(std::strtoul(args[++i].c_str(), nullptr, 10));
        } else {
            return usage();
        }
    }
    // Kept in a variable because the export receives a bare pointer into this string.
    std::u16string path = plat::utf8ToWide(args[0]);
    if (!MakeFlatFileFromDatabase(path.c_str(), overrides, corporate, level)) {
        std::fprintf(stderr, "devctl: flat-export: cannot write '%s': %s\n", args[0].c_str(),
                     plat::describeError(plat::lastError()).c_str());
        return 1;
    }
    std::printf("exported %s\n", args[0].c_str());
    return 0;
}

const CommandRegistration registration({"flat-export", "flat-export PATH [--overrides] [--corporate LEVEL]",
                                        "write the connection database into an export file", &run});

}  // namespace

}  // namespace devctl
