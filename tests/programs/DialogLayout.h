#pragma once
// Walks every dialog template of a program's resources as the window system
// places it on the device screen and names what a person could not see or
// read there: a control under the navigation bar or the menu bar (or, on a
// sheet's page, under the tab strip), a control outside the screen, a static
// text or button whose caption is wider (or, wrapped, taller) than the
// control, measured with the faces the screen draws with.
//
// Top-level templates are made as dialogs over a full-screen owner; child
// templates are either the pages of property sheets (each module's pages are
// walked in one real sheet, page by page, which must show only the page
// chosen) or form views, placed in a frame's view between the bars.
// UI thread of the test; no screen is needed.

#include <string>
#include <vector>

#include "platform/ui/ResourceModule.h"

namespace velmora::test {

enum class ChildTemplates { SheetPages, FormViews };

// One line per fault: "<module> dialog <id> \"<caption>\": control <id>
// \"<text>\" <what>". Empty when every control can be seen and read.
std::vector<std::string> dialogLayoutFaults(const plat::ui::ResourceModule& module, ChildTemplates children);

}  // namespace velmora::test
