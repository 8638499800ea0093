#pragma once
// A popup menu as a window of its own, for a device that a person sees: the
// menu's entries in a box at the point asked for, run modally until an entry
// is tapped or the stylus taps outside the box.

#include <optional>

#include "platform/ui/WindowTypes.h"

namespace plat::ui {

// Shows the menu when the device screen runs (see ScreenLink.h) and returns
// the command chosen (0 when the menu was dismissed); nullopt, showing
// nothing, when no screen shows the device. (x, y) is the menu's top-left
// corner, its bottom-left one with TPM_BOTTOMALIGN; the menu stays on the
// screen. Called on the owner's thread.
std::optional<UINT> showPopupMenuWindow(HMENU menu, UINT flags, int x, int y, HWND owner);

}  // namespace plat::ui
