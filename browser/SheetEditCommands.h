#pragma once
// The "Edit" menu commands of the browser's property sheets (Undo, Cut, Copy,
// Paste, Select All), carried out on the focused edit field by the core
// library's edit-control commands.

#include "platform/ui/WindowTypes.h"

namespace qvrweb {

// For a WM_COMMAND from a menu (notification 0) or an accelerator (1):
// true when the command is one of the five edit commands and was passed on.
bool RunSheetEditCommand(WPARAM wParam);

}  // namespace qvrweb
