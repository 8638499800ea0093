#pragma once
// A popup menu as a window of its own, for a device that a person sees: the
// menu's entries in a box at the point asked for, run modally until a command
// is chosen or the menu dismissed. An entry that holds a submenu opens it
// beside the entry (right of it, or left where the screen has no room), and
// so on down. A tap on a command chooses it, a tap outside every open menu
// dismisses them. Keys: Up and Down move the highlight in the last menu
// opened, Right or Enter open the highlighted submenu, Enter chooses the
// highlighted command, Left and Escape close the last submenu, Escape in the
// first menu dismisses it.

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
