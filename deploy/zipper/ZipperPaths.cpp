/*
 * Derives the device-specific paths from one registry value and the shell's folders, and creates
 * missing folders along a path. fromRegistry hands the value to forTopDir, which composes strings
 * without checking that anything exists.
 */
#include "deploy/zipper/ZipperPaths.h"

#include "platform/fs/File.h"
#include "platform/registry/RegistryKey.h"
#include "platform/shell/SpecialFolders.h"

std::optional<ZipperPaths> ZipperPaths::fromRegistry() {
    auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, u"PMail\\Attachments");
    if (!key)
        return std::nullopt;
    auto topDir = key->getString(u"TopDir");
    if (!topDir)
        return std::nullopt;
    return forTopDir(*topDir);
}

std::vector<std::u16string> ZipperPaths::createFolders(const std::u16string& path) {
    std::vector<std::u16string> created;
    // Starting at 1 skips the leading backslash. For "\A\Velmora" the prefixes are "\A" and then,
    // when no further backslash is found, the whole path, after which the loop returns.
    for (size_t slash = path.find(u'\\', 1);; slash = path.find(u'\\', slash + 1)) {
        std::u16string prefix = path.substr(0, slash);
        // Only folders made here are listed, because the installer's undo removes what the list
        // names.
        if (!plat::fileExists(prefix) && plat::createDirectory(prefix))
            created.push_back(prefix);
        if (slash == std::u16string::npos)
            return created;
    }
}

ZipperPaths ZipperPaths::forTopDir(const std::u16string& topDir) {
    ZipperPaths paths;
    paths.installFolder = u"\\" + topDir + u"\\Velmora";
    std::u16string programs = plat::shell::specialFolderPath(plat::shell::SpecialFolder::Programs);
    std::u16string startMenu = programs.substr(0, programs.rfind(u'\\'));
    paths.shortcut = startMenu + u"\\Velmora.lnk";
    paths.chooser = paths.installFolder + u"\\chooser.exe";
    paths.shortcutTarget = u"\"" + paths.chooser + u"\"";
    paths.renderLibrary = paths.installFolder + u"\\QVRRender.dll";
    paths.coreLibrary = paths.installFolder + u"\\QVR_DLL.dll";
    paths.flatFile = paths.installFolder + u"\\dbFlat.txt";
    paths.image = plat::shell::specialFolderPath(plat::shell::SpecialFolder::Personal) + u"\\Velmora.exe";
    return paths;
}
