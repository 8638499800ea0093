#pragma once
// The main window's commands: the command table (OnCommand), the menu bar
// with the tool bar buttons, the edit commands and their enabling (also for
// the property sheets), Find in page, page information, About, Beam,
// Online/Offline, open and save, and starting the connection assistant.
// UI thread only.

#include <cstdint>
#include <string>

#include "platform/ui/Menu.h"
#include "platform/ui/WindowTypes.h"

namespace qvrweb {

void OnCommand(HWND window, UINT command, HWND control, UINT notification);

// The two tool bar tables (window words 0 and 4), the image lists and the
// menu bar. False when a table or an image list can't be made; a menu bar
// that can't be made doesn't count.
bool CreateCommandBars(HWND window);
// Frees what CreateCommandBars made.
void DestroyCommandBars(HWND window);
// Back is enabled while the widget has a previous entry, Forward while it
// has a next one.
void UpdateNavButtons(HWND window);

// Enables Undo, Cut, Copy, Paste and Select All of `menu` for the focused
// window: an edit field or a combo box's edit field; everything else
// disables all five.
void EnableEditMenu(HMENU menu);
// The five edit commands from a menu (notification 0) or an accelerator (1),
// carried out on the focused edit field; true when `command` is one of them.
bool DoEditCommand(HWND window, UINT command, HWND control, UINT notification);
// WM_INITMENUPOPUP of the main window: the Online/Offline item's text, then
// the edit items.
void OnInitMenuPopup(HWND window, HMENU menu);

// Stop (status bar part 2): hides the status bar and cancels the navigation.
void StopLoading(HWND window);
// The page-information box (status bar part 4).
void ShowPageInfo(HWND window);
// The About box.
void ShowAboutBox(HWND window);
// Asks whether the settings a PREFS address brings may be taken, showing the
// new host, port and user; true for Yes.
bool ConfirmPrefs(HWND window, const std::u16string& host, const std::u16string& port, const std::u16string& user);
// The Online/Offline switch.
void ToggleOnline(HWND window);

// The title split over the page-information fields: a text shorter than 30
// characters goes whole into the first; else each field takes the next 29.
std::u16string PageInfoLine(const std::u16string& text, int field);

}  // namespace qvrweb
