#include "deploy/zipper/ZipperPaths.h"

#include "platform/registry/RegistryKey.h"
#include "platform/shell/SpecialFolders.h"

std::optional<ZipperPaths> ZipperPaths::fromRegistry()
{
    auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, u"PMail\\Attachments");
    if (!key)
        return std::nullopt;
    auto topDir = key->getString(u"TopDir");
    if (!topDir)
        return std::nullopt;
    return forTopDir(*topDir);
}

ZipperPaths ZipperPaths::forTopDir(const std::u16string& topDir)
{
    ZipperPaths paths;
    paths.installFolder = u"\\" + topDir + u"\\Velmora";
    std::u16string programs = plat::specialFolderPath(plat::CSIDL_PROGRAMS);
    std::u16string startMenu = programs.substr(0, programs.rfind(u'\\'));
    paths.shortcut = startMenu + u"\\Velmora.lnk";
    paths.chooser = paths.installFolder + u"\\chooser.exe";
    paths.shortcutTarget = u"\"" + paths.chooser + u"\"";
    paths.renderLibrary = paths.installFolder + u"\\QVRRender.dll";
    paths.coreLibrary = paths.installFolder + u"\\QVR_DLL.dll";
    paths.flatFile = paths.installFolder + u"\\dbFlat.txt";
    paths.image = plat::specialFolderPath(plat::CSIDL_PERSONAL) + u"\\Velmora.exe";
    return paths;
}
