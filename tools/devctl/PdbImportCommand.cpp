// devctl pdb-import: imports a Palm-format connection database file into the
// device's connection database, as the desktop-sync receiver does.

#include <cstdio>
#include <string>

#include "core/database/DialUpEntryHandOver.h"
#include "core/databaseui/PalmImportEntry.h"
#include "platform/Error.h"
#include "platform/text/WideText.h"
#include "tools/devctl/Command.h"

namespace devctl {

namespace {

int run(const Args& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: devctl pdb-import DEVICE_PATH\n");
        return 2;
    }
    std::u16string path = plat::utf8ToWide(args[0]);
    // The selection is handed over to the dial-up entry only after the
    // records are stored, so a hand-over tells a failed rebuild of the entry
    // from a failed import.
    clearDialUpHandOver();
    if (!ResetDBsFromPDB(path.c_str())) {
        const std::string cause = plat::describeError(plat::lastError());
        if (lastDialUpHandOver()) {
            std::fprintf(stderr, "devctl: pdb-import: '%s' was imported, but the dial-up entry could not be rebuilt\n",
                         args[0].c_str());
        } else {
            std::fprintf(stderr, "devctl: pdb-import: '%s' was not imported: %s\n", args[0].c_str(), cause.c_str());
        }
        return 1;
    }
    std::printf("imported %s\n", args[0].c_str());
    return 0;
}

const CommandRegistration registration({"pdb-import", "pdb-import DEVICE_PATH",
                                        "import a Palm-format connection database file", &run});

}  // namespace

}  // namespace devctl
