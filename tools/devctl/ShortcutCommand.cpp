// devctl shortcut: puts a program's shortcut on the device, as an installer
// does (in "\Windows\Start Menu" or its "Programs" folder, which the device
// screen's Start menu lists).

#include <cstdio>
#include <string>

#include "platform/Error.h"
#include "platform/fs/File.h"
#include "platform/shell/Shortcut.h"
#include "platform/text/WideText.h"
#include "tools/devctl/Command.h"

namespace devctl {

namespace {

// Makes every folder of `folder` that is missing, from the top down.
bool makeFolders(const std::u16string& folder) {
    for (size_t slash = folder.find(u'\\', 1);; slash = folder.find(u'\\', slash + 1)) {
        const std::u16string prefix = folder.substr(0, slash);
        if (!plat::fileExists(prefix) && !plat::createDirectory(prefix)) {
            return false;
        }
        if (slash == std::u16string::npos) {
            return true;
        }
    }
}

int run(const Args& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: devctl shortcut <shortcut path (.lnk)> <target device path>\n");
        return 2;
    }
    const std::u16string path = plat::utf8ToWide(args[0]);
    const std::u16string target = plat::utf8ToWide(args[1]);
    const size_t slash = path.rfind(u'\\');
    if (slash == std::u16string::npos || slash == 0 || path.size() < 5 ||
        !plat::wideEqualsNoCase(path.substr(path.size() - 4), u".lnk") || target.empty()) {
        std::fprintf(stderr,
                     "devctl: shortcut: '%s' is not a shortcut path (\\folder\\Name.lnk) or the target is empty\n",
                     args[0].c_str());
        return 2;
    }
    if (!makeFolders(path.substr(0, slash))) {
        std::fprintf(stderr, "devctl: shortcut: cannot make the folder of '%s' (error %u)\n", args[0].c_str(),
                     static_cast<unsigned>(plat::lastError()));
        return 1;
    }
    // A shortcut that is there already is replaced, so that the command can run again.
    if (plat::fileExists(path)) {
        plat::deleteFile(path);
    }
    if (!plat::createShortcut(path, u"\"" + target + u"\"")) {
        std::fprintf(stderr, "devctl: shortcut: cannot write '%s' (error %u)\n", args[0].c_str(),
                     static_cast<unsigned>(plat::lastError()));
        return 1;
    }
    return 0;
}

const CommandRegistration registration({"shortcut", "shortcut <shortcut path (.lnk)> <target device path>",
                                        "put a program's shortcut on the device", &run});

}  // namespace

}  // namespace devctl
