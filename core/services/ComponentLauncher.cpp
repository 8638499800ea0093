/*
 * Brings a component's window to the front, or starts its program from the installation folder
 * when no window bears its name. The same name serves as window title and as program file name.
 * Both steps go through replaceable functions that one mutex guards.
 */
#include "core/services/ComponentLauncher.h"

#include <mutex>

#include "core/services/InstallerSwitches.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/ui/Window.h"

namespace {

// A top-level window of any process of the device titled `title`, made the
// foreground window (and the active one when it is the calling thread's).
ComponentHandle activateWindowTitled(std::u16string_view title) {
    std::u16string wanted(title);
    HWND window = plat::ui::findWindow(nullptr, wanted.c_str());
    if (!window) {
        return 0;
    }
    plat::ui::setForegroundWindow(window);
    return reinterpret_cast<ComponentHandle>(window);
}

ComponentHandle startProgram(std::u16string_view program, std::u16string_view commandLine) {
    std::vector<std::u16string> arguments;
    if (!commandLine.empty()) {
        arguments.emplace_back(commandLine);
    }
    std::unique_ptr<plat::ChildProcess> child = plat::ProcessLauncher::start(program, arguments);
    if (!child) {
        return kLaunchFailed;
    }
    // Ownership leaves the smart pointer here: the child object lives on behind the integer until
    // ReleaseComponentProcess deletes it.
    return reinterpret_cast<ComponentHandle>(child.release());
}

std::mutex g_lock;
WindowActivator g_activator = activateWindowTitled;
ProcessStarter g_starter = startProgram;

}  // namespace

// The value is taken for a ChildProcess pointer, so a window handle from QVRLaunchComponent must
// not be passed.
void ReleaseComponentProcess(ComponentHandle process) {
    if (process != 0 && process != kLaunchFailed) {
        delete reinterpret_cast<plat::ChildProcess*>(process);
    }
}

void setComponentWindowActivator(WindowActivator activator) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_activator = activator ? std::move(activator) : WindowActivator(activateWindowTitled);
}

void setComponentProcessStarter(ProcessStarter starter) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_starter = starter ? std::move(starter) : ProcessStarter(startProgram);
}

ComponentHandle QVRLaunchComponent(const char16_t* name, const char16_t* commandLine) {
    if (!name) {
        return kLaunchFailed;
    }
    WindowActivator activator;
    ProcessStarter starter;
    {
        // The functions are copied under the lock and called without it, so a slow one does not
        // block the setters and one that calls a setter does not deadlock.
        std::lock_guard<std::mutex> guard(g_lock);
        activator = g_activator;
        starter = g_starter;
    }
    if (activator) {
        ComponentHandle window = activator(name);
        if (window != 0) {
            return window;
        }
    }
    auto folder = GetInstallDir();
    if (!folder) {
        return kLaunchFailed;
    }
    // No separator is added, so the folder text has to end in one.
    std::u16string program = *folder + name;
    if (!starter) {
        return kLaunchFailed;
    }
    ComponentHandle process = starter(program, commandLine ? commandLine : u"");
    // A starter's 0 becomes kLaunchFailed, so callers test one value for failure.
    return process == 0 ? kLaunchFailed : process;
}
