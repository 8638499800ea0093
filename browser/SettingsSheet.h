#pragma once
// The Settings sheet: pages Custom and Advanced over the program's settings
// record. Whatever closes the sheet, the record is then handed to the engine
// and saved.

#include "platform/ui/WindowTypes.h"

namespace qvrweb {

// The sheet version that SheetCallback reports.
inline constexpr int kSheetVersion = 524;

// `mainWindow` holds the widget in its window word 8. `page` is the page to
// open, or negative for the stored settings page.
void ShowSettingsSheet(HWND mainWindow, int page);

// The callback of the browser's property sheets (also the Open sheet's):
// on initialisation it gives the sheet the "Edit" menu bar (1066); asked for
// the sheet version it answers kSheetVersion.
int SheetCallback(HWND sheet, UINT message, LPARAM lParam);

}  // namespace qvrweb
