#pragma once
// Searches among the top-level windows of the device (this process's front
// to back, then the other processes') for the system's
// dialogs by caption, window class and the texts of their children.

#include <initializer_list>
#include <string_view>

#include "platform/ui/WindowTypes.h"

namespace qvrutil {

// Whether the window's class is `className` (compared without case).
bool HasWindowClass(HWND window, std::u16string_view className);

// The child "Dialog" titled pageCaption of the first top-level "Dialog"
// titled caption that has a tab strip ("SysTabControl32", put in *tabStrip).
HWND FindDialogPage(std::u16string_view caption, std::u16string_view pageCaption, HWND* tabStrip);
// FindDialogPage up to three times, waiting 1000 ms after each attempt.
HWND FindDialogPageRetry(std::u16string_view caption, std::u16string_view pageCaption, HWND* tabStrip);
// The first top-level "Dialog" titled caption having (when text is not null)
// a child showing text.
HWND FindDialogWithText(std::u16string_view caption, const char16_t* text);
// The first child of class `childClass` of a top-level "Dialog" whose text is
// one of `texts` (any text when empty).
HWND FindDialogChild(std::u16string_view childClass, std::initializer_list<std::u16string_view> texts);

}  // namespace qvrutil
