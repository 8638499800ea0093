#pragma once
// The Settings sheet's Custom page (dialog 3076): home page, user name,
// password and "Remember password". The password field shows "xxxxxxxx";
// only an edit of it makes its text the new password, so an unchanged field
// keeps the stored digest.

#include "platform/ui/WindowTypes.h"

namespace qvrweb {

// lParam of WM_INITDIALOG: the PROPSHEETPAGE whose lParam is a SettingsPageContext.
BOOL CustomPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qvrweb
