#pragma once
// Adds the main window's resources to QVRWeb's module: texts, the menu bar
// and its menus, the tool bar resources and their bitmaps, the accelerators
// and the dialogs of the commands and the Open sheet, in German (base ids),
// English, Spanish, French and Italian (BrowserLanguageCopies.h).

#include "platform/ui/ResourceModule.h"

namespace qvrweb {

void AddBrowserResources(plat::ui::ResourceModule& module);

}  // namespace qvrweb
