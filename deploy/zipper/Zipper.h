#pragma once
// The program zipper: packs the installed suite ("/z", started by the
// assistant's beam command) or installs it from the self-installer image
// "Velmora.exe" in My Documents, then imports the database that came with it,
// creates the Start-menu shortcut, starts the assistant and writes the
// browser's guest settings.

#include <memory>
#include <string>
#include <vector>

#include "deploy/zipper/ZipperPaths.h"
#include "platform/process/ProcessLauncher.h"

class Zipper {
public:
    // Exit codes of run().
    static constexpr int kExitDone = 0;            // also a packing that a message ended
    static constexpr int kExitGzipFailed = 1;      // packing: the reason is printed on stderr
    static constexpr int kExitInstallRefused = 2;  // a message said why (a failed gzip step also
                                                   // on stderr); nothing was installed

    // Runs the program with its arguments (without the program name); returns
    // the exit code. An install that is refused or fails leaves the device as
    // it was.
    static int run(const std::vector<std::u16string>& arguments);

    // The name of the mutex that the assistant waits for while the
    // self-installer runs.
    static constexpr const char16_t* kMutexName = u"QVRBeamerMutex";

private:
    // Returns the started assistant (nullptr when it could not be started).
    static std::unique_ptr<plat::ChildProcess> finishInstallation(const ZipperPaths& paths);
};
