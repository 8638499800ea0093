#include "core/services/ComponentLauncher.h"

#include <mutex>

#include "core/services/InstallerSwitches.h"

namespace {

std::mutex g_lock;
WindowActivator g_activator;
ProcessStarter g_starter;

}  // namespace

void setComponentWindowActivator(WindowActivator activator) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_activator = std::move(activator);
}

void setComponentProcessStarter(ProcessStarter starter) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_starter = std::move(starter);
}

ComponentHandle QVRLaunchComponent(const char16_t* name, const char16_t* commandLine) {
    if (!name) {
        return kLaunchFailed;
    }
    WindowActivator activator;
    ProcessStarter starter;
    {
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
    std::u16string program = *folder + name;
    if (!starter) {
        return kLaunchFailed;
    }
    ComponentHandle process = starter(program, commandLine ? commandLine : u"");
    return process == 0 ? kLaunchFailed : process;
}
