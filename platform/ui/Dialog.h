#pragma once
// Dialogs made from our own dialog templates (C++ tables), modal and
// modeless, with the dialog manager's keys and helpers.
//
// Template positions and sizes are in dialog units; one horizontal unit is
// 6/4 pixel and one vertical unit 13/8 pixel (rounded down), on every device.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace plat::ui {

using INT_PTR = intptr_t;

struct DialogItemTemplate {
    const char16_t* className = nullptr;  // "Button", "Edit", "Static", "ListBox", "ComboBox", ...
    int id = 0;
    const char16_t* text = u"";
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    DWORD style = 0;                     // WS_CHILD is always added
    DWORD exStyle = 0;
    bool visible = true;  // adds WS_VISIBLE
};

struct DialogTemplate {
    int id = 0;
    const char16_t* caption = u"";
    DWORD style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units; cx 0 fills the screen
    std::vector<DialogItemTemplate> items;
    DWORD exStyle = 0;
};

// Dialog units to pixels.
BOOL mapDialogRect(HWND dialog, RECT* rect);
RECT dialogUnitsToPixels(short x, short y, short cx, short cy);

HWND createDialogIndirectParam(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND parent, DLGPROC proc,
                               LPARAM param);
// Runs the dialog modally (its owner disabled meanwhile); returns the value
// given to endDialog, or -1 when the dialog could not be made.
INT_PTR dialogBoxIndirectParam(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND parent, DLGPROC proc,
                               LPARAM param);
// The same with the template taken from the module's resources by id; -1 /
// nullptr (last error "not found") when the module has no such dialog.
HWND createDialogParam(HINSTANCE instance, int templateId, HWND parent, DLGPROC proc, LPARAM param);
INT_PTR dialogBoxParam(HINSTANCE instance, int templateId, HWND parent, DLGPROC proc, LPARAM param);
BOOL endDialog(HWND dialog, INT_PTR result);
// The template id a dialog was made from (0 when none).
int dialogTemplateId(HWND dialog);
bool isDialog(HWND window);

// Handles the dialog keys (Tab, Enter, Escape) for `dialog` and dispatches
// other messages meant for it; FALSE when the message is not for it.
BOOL isDialogMessage(HWND dialog, MSG* msg);
LRESULT defDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

HWND getNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The next (or previous) control of the control's group (WS_GROUP starts a
// group), wrapping around within the group.
HWND getNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

BOOL setDlgItemText(HWND dialog, int id, std::u16string_view text);
UINT getDlgItemText(HWND dialog, int id, char16_t* buffer, int capacity);
std::u16string dlgItemText(HWND dialog, int id);
BOOL setDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT getDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL checkDlgButton(HWND dialog, int id, UINT check);
UINT isDlgButtonChecked(HWND dialog, int id);
BOOL checkRadioButton(HWND dialog, int first, int last, int check);
LRESULT sendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

// Dialog-manager messages.
enum DialogManagerMessage : UINT { DM_GETDEFID = WM_USER + 0, DM_SETDEFID = WM_USER + 1 };
inline constexpr WORD DC_HASDEFID = 0x534B;

}  // namespace plat::ui
