#pragma once
// A message box as a window of its own, for a device that a person sees: a
// box with its caption, its text and its buttons, run modally above its owner
// until a button is tapped. The box is as wide as the screen less a margin
// each side and grows down to fit its text, wrapped between words, up to the
// work area between the navigation bar and the menu bar; it is centred in
// that area. Its buttons read in the device's language.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/MessageBox.h"

namespace plat::ui {

// Shows the box when the device screen runs (see ScreenLink.h) and returns
// the button chosen; nullopt, showing nothing, when no screen shows the device.
// Called on the thread that owns `owner` (which may be nullptr).
std::optional<int> showMessageBoxWindow(HWND owner, const MessageBoxRequest& request);

// The captions of the buttons a box of type `flags & MB_TYPEMASK` offers,
// with their answers (IDOK, IDYES, ...), in the language of `primaryLanguage`
// (a primary language id: English, German, French, Italian or Spanish;
// English for any other).
struct MessageBoxButton {
    int id;
    const char16_t* text;
};
std::vector<MessageBoxButton> messageBoxButtons(UINT flags, DWORD primaryLanguage);

// Where the box and its parts lie (pixels: screen coordinates for `box`, the
// box's client coordinates for the rest), for `text` drawn in the system font
// above `buttons` in a row (each wide enough for its caption). When the text
// needs more lines than the work area holds, the box fills the area and
// `text` holds the lines that fit.
struct MessageBoxLayout {
    RECT box{};
    RECT text{};
    std::vector<RECT> buttons;
};
MessageBoxLayout messageBoxLayout(std::u16string_view text, const std::vector<MessageBoxButton>& buttons);

}  // namespace plat::ui
