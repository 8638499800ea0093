#pragma once
// Helpers shared by the library's controls, which extend the standard
// "BUTTON" and "LISTBOX" windows.

#include "platform/Error.h"
#include "platform/ui/WindowTypes.h"

// The error to report when a control's window could not be made: the system's
// last error, never 0.
HRESULT windowCreationError();

// Hands a message to the procedure of a standard window class (the control's
// behaviour that an extending procedure keeps).
LRESULT callStandardClass(const char16_t* className, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
