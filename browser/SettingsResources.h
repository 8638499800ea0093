#pragma once
// Resource ids of the Settings sheet: its two page templates, their
// controls, the "Edit" menu bar that the browser's property sheets carry and
// their strings. Every id is a base id (German); the other languages sit at
// the offsets LocalizedResourceId adds.

#include "platform/Types.h"
#include "platform/ui/ResourceModule.h"

namespace qvrweb {

enum SettingsResourceId : UINT {
    IDD_SETTINGS_ADVANCED = 3075,
    IDD_SETTINGS_CUSTOM = 3076,
    IDR_SHEET_MENU_BAR = 1066,  // one button "Edit" with the edit commands
    IDS_EDIT_MENU = 9221,       // "Edit"
    IDS_HOME_PAGE = 9289,       // the default home page address
};

// Controls of the Custom page.
enum CustomPageControl : int {
    IDC_HOME_PAGE = 1006,
    IDC_USER_NAME = 1007,
    IDC_PASSWORD = 1008,
    IDC_REMEMBER_PASSWORD = 1009,
    IDC_USE_CURRENT_PAGE = 1011,
};

// Controls of the Advanced page.
enum AdvancedPageControl : int {
    IDC_HISTORY_SIZE = 1000,
    IDC_CACHE_SIZE = 1002,
    IDC_CLEAR_HISTORY = 1011,
    IDC_CLEAR_CACHE = 1012,
    IDC_HISTORY_SPIN = 1015,
    IDC_CACHE_SPIN = 1016,
    IDC_ALWAYS_ENCRYPT = 1030,
    IDC_CLEAR_SESSION = 1075,
};

// The edit commands of the "Edit" menus.
enum EditCommand : UINT {
    IDM_EDIT_UNDO = 2561,
    IDM_EDIT_CUT = 2563,
    IDM_EDIT_COPY = 2564,
    IDM_EDIT_PASTE = 2565,
    IDM_EDIT_SELECT_ALL = 2566,
};

// The texts of an "Edit" menu in one language.
struct EditMenuTexts {
    const char16_t* edit;
    const char16_t* undo;
    const char16_t* cut;
    const char16_t* copy;
    const char16_t* paste;
    const char16_t* selectAll;
};

// An "Edit" popup (item id `id`) with the edit commands: undo, cut, copy,
// paste and select all.
plat::ui::MenuItemTemplate EditMenu(UINT id, const EditMenuTexts& texts);

// Adds the sheet's templates, the menu bar and the strings in every language.
void AddSettingsResources(plat::ui::ResourceModule& module);

}  // namespace qvrweb
