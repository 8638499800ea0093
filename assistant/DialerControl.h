#pragma once
// The device maker's phone dialer "Tavo Phone": where it is installed, its
// window, and closing it when it blocks the phone's port. Each writes a
// scope trace under its own name to the log. UI thread.

#include <string>

#include "platform/Types.h"
#include "platform/ui/WindowTypes.h"

inline constexpr char16_t kDialerCaption[] = u"Tavo Phone";

// The dialer program's full path: InstallDir, else InstlDir of HKLM
// "SOFTWARE\Apps\Brakton Tavo Phone" with "\TavoPhone.exe" appended,
// whichever names an existing file first. FALSE when the key is missing or
// neither file exists (`path` untouched then).
BOOL GetDialerPath(std::u16string* path);

// The running dialer's window, or null.
HWND GetDialerHandle();

// When the dialer runs, asks the user (message 120) whether to close it and
// closes the window it found, waiting for it to go at most
// kProgramWindowWaitMs. TRUE with status 5000 when no dialer runs or it
// closed; FALSE with 5027 when the user keeps it or it does not close in
// time. `status` may be null.
BOOL CloseDialer(DWORD* status);
