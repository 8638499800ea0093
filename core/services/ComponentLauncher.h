#pragma once
// Bringing a running component of the suite to the front or starting it from
// the installation folder (InstallDir of the installer switches).
//
// By default a running component is looked up in the device's window
// directory (any process of the device) and a program is started with the
// process launcher; the two functions below replace either (tests), and
// nullptr puts the default back.
//
// A started program's handle is an owned ChildProcess (platform/process):
// the caller releases it with ReleaseComponentProcess. The command line goes
// to the program as one argument, never split by a shell.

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

// Frees a process handle that the default starter gave (the program goes on
// running). Any thread.
void ReleaseComponentProcess(ComponentHandle process);

ComponentHandle QVRLaunchComponent(const char16_t* name, const char16_t* commandLine);
