#pragma once
// Bringing a running component of the suite to the front or starting it from
// the installation folder (InstallDir of the installer switches).
//
// Finding windows and starting processes belong to the window system and the
// process service; they plug in through the two functions below. Until they
// do, no window is found and every start fails.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// A window handle of a running instance or a process handle of a started one;
// kLaunchFailed when nothing could be started.
using ComponentHandle = intptr_t;
inline constexpr ComponentHandle kLaunchFailed = -1;

// Finds a top-level window titled `title`, makes it the active window and
// returns its handle; 0 when there is none.
using WindowActivator = std::function<ComponentHandle(std::u16string_view title)>;
// Starts `program` (a device path) with a command line, no inherited handles,
// no creation flags; returns the process handle (owned by the caller) or
// kLaunchFailed.
using ProcessStarter = std::function<ComponentHandle(std::u16string_view program, std::u16string_view commandLine)>;

void setComponentWindowActivator(WindowActivator activator);
void setComponentProcessStarter(ProcessStarter starter);

ComponentHandle QVRLaunchComponent(const char16_t* name, const char16_t* commandLine);
