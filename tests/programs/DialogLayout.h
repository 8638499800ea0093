#pragma once
// Walks every dialog template of a program's resources as the window system
// places it on the device screen and names what a person could not see or
// read there: a control under the navigation bar or the menu bar (or, on a
// sheet's page, under the tab strip), a control outside the screen, a static
// text or button whose caption is wider (or, wrapped, taller) than the
// control, measured with the faces the screen draws with.
//
// A control may also be given captions at run time from the program's string
// table (a button that reads "Save" while an entry is changed): the walk
// measures each of those in the control too, as the dialog's language shows it.
//
// Top-level templates are made as dialogs over a full-screen owner; child
// templates are either the pages of property sheets (each module's pages are
// walked in one real sheet, page by page, which must show only the page
// chosen, its tab strip above the menu bar the program gives the sheet or,
// without one, at the bottom of the work area) or form views, placed in a
// frame's view between the bars.
// UI thread of the test; no screen is needed.

#include <string>
#include <vector>

#include "platform/ui/PropertySheet.h"
#include "platform/ui/ResourceModule.h"

namespace velmora::test {

enum class ChildTemplates { SheetPages, FormViews };

// The strings a program may give a control of one of its dialogs as its
// caption. Ids are the English ones; a language's copy of the dialog (dialog
// 1000 * k + n, k from 2) shows that language's copy of each string (string
// 1000 * (k - 1) + n), or the English string where the language has none.
struct RunTimeCaptions {
    UINT dialogId;
    int controlId;
    std::vector<UINT> stringIds;
};

// One line per fault: "<module> dialog <id> \"<caption>\": control <id>
// \"<text>\" <what>". Empty when every control can be seen and read.
// `sheetCallback` is the program's own callback of its sheets (which may give
// a sheet its menu bar), or nullptr.
std::vector<std::string> dialogLayoutFaults(const plat::ui::ResourceModule& module, ChildTemplates children,
                                            const std::vector<RunTimeCaptions>& captions = {},
                                            plat::ui::PFNPROPSHEETCALLBACK sheetCallback = nullptr);

}  // namespace velmora::test
