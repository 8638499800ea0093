#pragma once
// A tooltip as the device shows it: a small box with a text beside the
// control the stylus is held on, a window of its own above the others that
// never takes the focus or the stylus. One tip shows at a time in a process;
// it stays until the next press or key (ScreenInput hides it), until another
// tip replaces it, or until its owner hides it or goes.

#include <string>

#include "platform/ui/WindowTypes.h"

namespace plat::ui {

// Shows `text` just above `anchor` (a screen rectangle; below it when there
// is no room above), kept on the screen. `owner` is the window the tip
// belongs to. Returns the tip's window, or nullptr for an empty text.
HWND showToolTip(HWND owner, const std::u16string& text, const RECT& anchor);

// Hides the tip that shows, if any (of `owner` only, when one is given).
void hideToolTip(HWND owner = nullptr);

// The tip that shows, or nullptr; its text ("" when none shows).
HWND shownToolTip();
std::u16string shownToolTipText();

}  // namespace plat::ui
