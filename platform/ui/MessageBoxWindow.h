#pragma once
// A message box as a window of its own, for a device that a person sees: a
// box centred on the screen with its caption, its text and its buttons, run
// modally above its owner until a button is tapped.

#include <optional>

#include "platform/ui/MessageBox.h"

namespace plat::ui {

// Shows the box when the device screen runs (see ScreenLink.h) and returns
// the button chosen; nullopt, showing nothing, when no screen shows the device.
// Called on the thread that owns `owner` (which may be nullptr).
std::optional<int> showMessageBoxWindow(HWND owner, const MessageBoxRequest& request);

}  // namespace plat::ui
