#pragma once
// The dialog procedures of the administration sheet's four pages. Each page
// gets the sheet's AdminSheetContext through its PROPSHEETPAGE's lParam,
// keeps its own model over the sheet's lists, registers its window in the
// context, fills itself again on kRefillPageMessage and ends the whole sheet
// with Cancel from its own Cancel button.

#include "platform/ui/WindowTypes.h"

namespace admin {

BOOL AppPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
BOOL AccessPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
BOOL NetworkPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ImportExportPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace admin
