#pragma once
// The window class "ZORBWImageButton" of the engine's image buttons (form
// images that submit): a stylus-down sends WM_COMMAND with the button's
// control id and window to its parent; everything else is default handling.
// Registered beside the widget window's class, without a background brush.

#include "platform/ui/WindowTypes.h"

namespace qvr {

inline constexpr const char16_t* kImageButtonClass = u"ZORBWImageButton";

// Registers the class for `instance`; false (last error set) when it fails,
// e.g. when it is already registered.
bool registerImageButtonClass(HINSTANCE instance);
LRESULT imageButtonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qvr
