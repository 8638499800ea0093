#include "deploy/zipper/Zipper.h"

#include <cstdio>
#include <memory>

#include "deploy/zipper/GzipFile.h"
#include "deploy/zipper/Packer.h"
#include "deploy/zipper/SelfInstaller.h"
#include "deploy/zipper/ZipperMessages.h"
#include "platform/fs/File.h"
#include "platform/process/LibraryLoader.h"
#include "platform/process/NamedMutex.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/shell/Shortcut.h"

int Zipper::run(const std::vector<std::u16string>& arguments) {
    ZipperMessages::module();
    auto paths = ZipperPaths::fromRegistry();
    if (!paths)
        return 0;
    bool packRequested = arguments.size() == 1 && arguments[0] == u"/z";
    if (!packRequested && plat::fileExists(paths->chooser))
        return 0;

    try {
        // "/z" comes from the beam command of an installed suite: a
        // self-installer image left in My Documents must not be installed
        // over it then.
        if (packRequested || !plat::fileExists(paths->image)) {
            Packer(*paths).run();
            return 0;
        }

        // Declared before the mutex: a started assistant waits for the mutex,
        // which is given up first when this returns.
        std::unique_ptr<plat::ChildProcess> assistant;
        bool heldElsewhere = false;
        auto mutex = plat::NamedMutex::create(kMutexName, true, &heldElsewhere);
        // A second installer must not write the same files at the same time.
        if (!mutex || heldElsewhere)
            return 0;
        if (!SelfInstaller(*paths).run())
            return kExitInstallRefused;
        assistant = finishInstallation(*paths);
        return kExitDone;
    } catch (const GzipFailure& failure) {
        std::fputs(failure.what(), stderr);
        return kExitGzipFailed;
    }
}

std::unique_ptr<plat::ChildProcess> Zipper::finishInstallation(const ZipperPaths& paths) {
    if (auto core = plat::Library::load(paths.coreLibrary)) {
        using MakeDatabase = int (*)(const WCHAR*, int, int);
        if (auto makeDatabase = core->function<MakeDatabase>("MakeDatabaseFromFlatFile"))
            makeDatabase(paths.flatFile.c_str(), 0, 0);
    }
    ZipperPaths::createFolders(paths.shortcut.substr(0, paths.shortcut.rfind(u'\\')));
    plat::createShortcut(paths.shortcut, paths.shortcutTarget);
    plat::deleteFile(paths.flatFile);
    auto assistant = plat::ProcessLauncher::start(paths.chooser, {});
    if (auto render = plat::Library::load(paths.renderLibrary)) {
        using InitAsGuestFunction = int (*)();
        if (auto initAsGuest = render->function<InitAsGuestFunction>("InitAsGuest"))
            initAsGuest();
    }
    ZipperMessages::show(IDS_INSTALLED);
    return assistant;
}
