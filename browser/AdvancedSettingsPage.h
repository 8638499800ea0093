#pragma once
// The Settings sheet's Advanced page (dialog 3075): history and cache size
// limits in kilobytes (spins stepping by 10), "Clear history", "Clear
// cache", "Always encrypt" and "Clear Session". A limit that changes empties
// what it limits.

#include "platform/ui/WindowTypes.h"

namespace qvrweb {

// lParam of WM_INITDIALOG: the PROPSHEETPAGE whose lParam is a SettingsPageContext.
BOOL AdvancedPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qvrweb
