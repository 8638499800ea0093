#pragma once
// The About box (version, logo and caption) and the Help box (a legend of
// the panel's buttons), both modal with an OK button. UI thread.

#include "platform/ui/WindowTypes.h"

// "4.1.4", or "1.0" in the corporate edition.
const char16_t* ChooserVersionText();

void ShowAboutBox(HWND owner);
void ShowHelpBox(HWND owner);
