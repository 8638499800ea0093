// devctl flat-import: loads an export file into the connection database; with
// --corporate also the administrator's lists and settings. Tells first whether
// the file is a corporate export.

#include <cstdio>
#include <string>

#include "core/database/FlatFileImport.h"
#include "platform/Error.h"
#include "platform/text/WideText.h"
#include "tools/devctl/Command.h"

namespace devctl {

namespace {

// Checks that a file is an export, reports its kind and then loads it into the connection
// database. The check comes first, so a file it does not recognise ends with exit code 1 before
// the import is called. Wrong arguments give 2, a failed import 1.
int run(const Args& args) {
    int overrides = 0;
    int corporate = 0;
    // The path is required, so an empty list is already wrong. The loop starts at 1 and then does
    // not run, and the usage text is printed before args[0] is touched.
    bool understood = !args.empty();
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--overrides") {
            overrides = 1;
        } else if (args[i] == "--corporate") {
            corporate = 1;
        } else {
            understood = false;
        }
    }
    if (!understood) {
        std::fprintf(stderr, "usage: devctl flat-import DEVICE_PATH [--overrides] [--corporate]\n");
        return 2;
    }
    std::u16string path = plat::utf8ToWide(args[0]);
    // -1 is the mark for a plain export; any other value is printed as the user level of a
    // corporate one.
    LONG type = -1;
    if (!GetImportingDBType(path.c_str(), &type)) {
        std::fprintf(stderr, "devctl: flat-import: '%s' is not an export file\n", args[0].c_str());
        return 1;
    }
    if (type == -1) {
        std::printf("%s: plain export\n", args[0].c_str());
    } else {
        std::printf("%s: corporate export for user level %ld\n", args[0].c_str(), static_cast<long>(type));
    }
    // The corporate flag comes from the command line, not from the detected type. A corporate
    // export given without --corporate is reported as such, yet imported with the flag at 0.
    if (!MakeDatabaseFromFlatFile(path.c_str(), overrides, corporate)) {
        std::fprintf(stderr, "devctl: flat-import: '%s' was not imported: %s\n", args[0].c_str(),
                     plat::describeError(plat::lastError()).c_str());
        return 1;
    }
    std::printf("imported %s\n", args[0].c_str());
    return 0;
}

const CommandRegistration registration({"flat-import", "flat-import PATH [--overrides] [--corporate]",
                                        "load an export file into the connection database", &run});

}  // namespace

}  // namespace devctl
