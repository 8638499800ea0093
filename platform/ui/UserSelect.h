#pragma once
// The message with which the automation picks an item of a list-like control
// (list box, combo box, tab, list view) as a user would: the control selects
// item wParam and tells its parent as it does for a tap. The control answers
// TRUE when the item exists.

#include "platform/ui/WindowTypes.h"

namespace plat::ui {
inline constexpr UINT kUserSelectMessage = 0xC0F0;
}

namespace plat::ui {
// The message with which the automation presses a command button of a tool
// bar or menu bar (wParam: the command id); answered TRUE when the bar has the
// command enabled and sent it to its parent.
inline constexpr UINT kUserPressMessage = 0xC0F1;
}  // namespace plat::ui
