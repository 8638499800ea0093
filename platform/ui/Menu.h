#pragma once
// Menus: menu bars of top-level windows and popup menus, built in code or
// from a module's menu templates. A popup menu is answered by the automation
// script when one runs; otherwise, when the device screen runs, a person
// chooses from it (PopupMenuWindow.h); else it closes without a choice.

#include <string>

#include "platform/ui/WindowTypes.h"

namespace plat::ui {

inline constexpr UINT MF_BYCOMMAND = 0x0;
inline constexpr UINT MF_STRING = 0x0;
inline constexpr UINT MF_ENABLED = 0x0;
inline constexpr UINT MF_UNCHECKED = 0x0;
inline constexpr UINT MF_GRAYED = 0x1;
inline constexpr UINT MF_DISABLED = 0x2;
inline constexpr UINT MF_CHECKED = 0x8;
inline constexpr UINT MF_POPUP = 0x10;
inline constexpr UINT MF_BYPOSITION = 0x400;
inline constexpr UINT MF_SEPARATOR = 0x800;
inline constexpr UINT TPM_LEFTALIGN = 0x0;
inline constexpr UINT TPM_TOPALIGN = 0x0;
inline constexpr UINT TPM_CENTERALIGN = 0x4;
inline constexpr UINT TPM_RIGHTALIGN = 0x8;
inline constexpr UINT TPM_VCENTERALIGN = 0x10;
inline constexpr UINT TPM_BOTTOMALIGN = 0x20;
inline constexpr UINT TPM_NONOTIFY = 0x80;
inline constexpr UINT TPM_RETURNCMD = 0x100;
inline constexpr UINT kMenuItemNotFound = 0xFFFFFFFF;

HMENU createMenu();
HMENU createPopupMenu();
BOOL destroyMenu(HMENU menu);
bool isMenu(HMENU menu);
// `item` is the command id, or the submenu (HMENU) with MF_POPUP.
BOOL appendMenu(HMENU menu, UINT flags, UINT_PTR item, const char16_t* text);
BOOL insertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR item, const char16_t* text);
// Removes an item (a popup item's submenu is destroyed with deleteMenu, kept with removeMenu).
BOOL deleteMenu(HMENU menu, UINT item, UINT flags);
BOOL removeMenu(HMENU menu, UINT item, UINT flags);
// Return the previous state (MF_GRAYED / MF_CHECKED bits), or -1 / kMenuItemNotFound.
UINT enableMenuItem(HMENU menu, UINT item, UINT flags);
UINT checkMenuItem(HMENU menu, UINT item, UINT flags);
UINT getMenuState(HMENU menu, UINT item, UINT flags);
int getMenuItemCount(HMENU menu);
UINT getMenuItemID(HMENU menu, int position);
HMENU getSubMenu(HMENU menu, int position);
std::u16string menuItemText(HMENU menu, UINT item, UINT flags);
// Searches the menu and its submenus for a command; gives the menu holding it.
HMENU findMenuItem(HMENU menu, UINT command);

// Builds a menu from module `instance`'s template `id` (the current module
// for nullptr); nullptr when there is none.
HMENU loadMenu(HINSTANCE instance, UINT id);

// Shows a popup menu at a screen point for `owner` and waits for the choice.
// With TPM_RETURNCMD the chosen command is returned (0 for none); otherwise
// it is sent to the owner as WM_COMMAND and TRUE/FALSE is returned.
// WM_INITMENUPOPUP goes to the owner first.
BOOL trackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
// The command chosen from the last popup menu of this thread (0 for none).
UINT lastPopupChoice();

// Sends WM_INITMENUPOPUP for each popup of the window's menu that holds
// `command`, then the command as WM_COMMAND when it is there and enabled.
// Returns false (nothing sent) when the menu has no such enabled command.
bool chooseMenuCommand(HWND window, UINT command);

}  // namespace plat::ui
