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
// The pages of the program's property sheets are walked in a real sheet,
// page by page, which must show only the page chosen, its tab strip above
// the menu bar the program gives the sheet or, without one, at the bottom of
// the work area. Other top-level templates are made as dialogs over a
// full-screen owner; other child templates are either pages (all walked in
// one sheet) or form views, placed in a frame's view between the bars.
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
// A property sheet of the program: its pages' templates in tab order, and
// the program's callback of the sheet (which may give it a menu bar) or nullptr.
struct Sheet {
    std::vector<UINT> pageIds;
    plat::ui::PFNPROPSHEETCALLBACK callback;
};

// The templates of `sheets` are walked as those sheets' pages, whatever
// their style; other child templates as `children` says.
std::vector<std::string> dialogLayoutFaults(const plat::ui::ResourceModule& module, ChildTemplates children,
                                            const std::vector<RunTimeCaptions>& captions = {},
                                            const std::vector<Sheet>& sheets = {});

}  // namespace velmora::test
