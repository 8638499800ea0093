/*
 * Describes the connection dialogs as data and opens them on request. The small builders produce
 * the controls, templates() keeps the finished set keyed by English id, and AddConnectionDialogs
 * registers that set once. RunConnectionDialog and CreateConnectionDialog both register first, so
 * callers need no set-up call of their own.
 */
#include "core/connection/ConnectionDialogTemplates.h"

#include <map>
#include <mutex>

#include "core/connection/ConnectionDialogs.h"
#include "core/services/Language.h"
#include "core/services/QvrResourceModule.h"
#include "platform/ui/WindowStyles.h"

using plat::ui::DialogItemTemplate;
using plat::ui::DialogTemplate;

namespace {

// WS_VISIBLE makes a dialog appear as soon as it is created. The cover dialog leaves it out, so
// its creator has to show it.
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_VISIBLE;
// The dialogs that show above the calling program.
constexpr DWORD kTopmost = WS_EX_TOPMOST;

// Labels that no code has to address get the id -1. Text that is replaced at run time needs a real
// id, such as IDC_MESSAGE.
DialogItemTemplate text(int id, const char16_t* value, short x, short y, short cx, short cy)
{
    return {u"Static", id, value, x, y, cx, cy, 0};
}

// The extra style is added to the common ones; ES_PASSWORD, for example, hides the typing and
// ES_NUMBER accepts digits only.
DialogItemTemplate edit(int id, short x, short y, short cx, DWORD style = 0)
{
    return {u"Edit", id, u"", x, y, cx, 12, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | style};
}

// Ids 1 and 2 equal IDOK and IDCANCEL, which the dialog procedures test for, so changing them
// would disconnect the buttons from their handling.
DialogItemTemplate button(int id, const char16_t* caption, short x, short y, DWORD style = 0)
{
    return {u"Button", id, caption, x, y, 50, 14, WS_TABSTOP | style};
}

const std::map<UINT, DialogTemplate>& templates()
{
    // Each id appears twice, as the map key and inside the template, and the two must agree: the
    // key is not used for registration. The hint boxes are read-only edits without a tab stop, so
    // the Tab key passes over them. The cover has a size of zero and has to be given its real size
    // after creation.
    static const std::map<UINT, DialogTemplate> all = {
        {IDD_CONN_STATUS,
         {IDD_CONN_STATUS, u"QVRConnection", kPopup, 10, 40, 140, 60,
          {text(-1, u"Status: Connected", 7, 7, 126, 10), button(1, u"Disconnect", 7, 38, BS_DEFPUSHBUTTON),
           button(2, u"Hide Status", 83, 38)}, kTopmost}},
        {IDD_CONN_PROGRESS,
         {IDD_CONN_PROGRESS, u"QVRConnection Progress", kPopup, 10, 40, 140, 60,
          {text(IDC_MESSAGE, u"", 7, 7, 126, 20), button(1, u"Cancel", 45, 38)}, kTopmost}},
        {IDD_SELECT_CONN_TYPE,
         {IDD_SELECT_CONN_TYPE, u"Select Connection", kPopup, 10, 40, 140, 80,
          {text(-1, u"Connection:", 7, 7, 126, 10),
           {u"ComboBox", IDC_CONN_TYPE, u"", 7, 20, 126, 60, WS_TABSTOP | CBS_DROPDOWNLIST},
           button(1, u"OK", 20, 58, BS_DEFPUSHBUTTON), button(2, u"Cancel", 76, 58)}}},
        {IDD_ERROR,
         {IDD_ERROR, u"Error", kPopup, 10, 40, 140, 80,
          {text(IDC_ERROR_TEXT, u"", 7, 7, 126, 40), button(IDC_DETAILS, u"Details", 20, 58),
           button(1, u"OK", 76, 58, BS_DEFPUSHBUTTON)}, kTopmost}},
        {IDD_USER_PASSWORD,
         {IDD_USER_PASSWORD, u"User", kPopup, 10, 30, 140, 120,
          {text(-1, u"User name:", 7, 7, 126, 10), edit(IDC_USER, 7, 18, 126),
           {u"Edit", IDC_USER_HINT, u"", 7, 32, 126, 16, ES_MULTILINE | ES_READONLY},
           text(-1, u"Password:", 7, 50, 126, 10), edit(IDC_PASSWORD, 7, 61, 126, ES_PASSWORD),
           {u"Edit", IDC_PASSWORD_HINT, u"", 7, 75, 126, 16, ES_MULTILINE | ES_READONLY},
           button(1, u"OK", 20, 98, BS_DEFPUSHBUTTON), button(2, u"Cancel", 76, 98)}}},
        {IDD_SIM_PIN,
         {IDD_SIM_PIN, u"Sim Card PIN", kPopup, 10, 40, 140, 90,
          {text(IDC_MESSAGE, u"Please enter your SIM PIN", 7, 7, 126, 18), text(-1, u"PIN:", 7, 28, 30, 10),
           edit(IDC_PIN, 40, 26, 93, ES_PASSWORD | ES_NUMBER),
           {u"Button", IDC_SAVE_PIN, u"Save PIN", 7, 44, 126, 12, WS_TABSTOP | BS_AUTOCHECKBOX},
           button(1, u"OK", 20, 68, BS_DEFPUSHBUTTON), button(2, u"Cancel", 76, 68)}, kTopmost}},
        {IDD_WRONG_PIN,
         {IDD_WRONG_PIN, u"Warning", kPopup, 10, 40, 140, 80,
          {text(-1, u"Wrong PIN. Please verify and re-enter.", 7, 7, 126, 18), text(-1, u"PIN:", 7, 30, 30, 10),
           edit(IDC_PIN, 40, 28, 93, ES_PASSWORD | ES_NUMBER), button(1, u"OK", 20, 58, BS_DEFPUSHBUTTON),
           button(2, u"Cancel", 76, 58)}}},
        {IDD_PUK,
         {IDD_PUK, u"PUK", kPopup, 10, 40, 140, 90,
          {text(-1, u"SIM is blocked. Please enter your PUK", 7, 7, 126, 18), text(-1, u"PUK:", 7, 30, 30, 10),
           edit(IDC_PIN, 40, 28, 93, ES_PASSWORD | ES_NUMBER), text(-1, u"PIN:", 7, 46, 30, 10),
           edit(IDC_NEW_PIN, 40, 44, 93, ES_PASSWORD | ES_NUMBER), button(1, u"OK", 20, 68, BS_DEFPUSHBUTTON),
           button(2, u"Cancel", 76, 68)}}},
        {IDD_COVER,
         {IDD_COVER, u"Velmora", WS_POPUP | WS_CAPTION, 0, 0, 0, 0,
          {text(-1, u"The connection is in progress. Please do not interrupt the process.", 7, 20, 146, 30),
           text(-1, u"Connecting...", 7, 56, 146, 10)}, kTopmost}},
    };
    return all;
}

}  // namespace

void AddConnectionDialogs()
{
    static std::once_flag once;
    // Threads that arrive during the first registration wait until it is finished, so none of them
    // can open a dialog that is not yet registered.
    std::call_once(once, [] {
        for (const auto& [id, dialog] : templates())
            addQvrDialog(dialog);
    });
}

// Blocks until the dialog ends and returns its result. The param value reaches the procedure as
// the lParam of WM_INITDIALOG. Callers pass the English id, which is turned into the local one
// here.
plat::ui::INT_PTR RunConnectionDialog(UINT dialogId, HWND parent, DLGPROC proc, LPARAM param)
{
    AddConnectionDialogs();
    return plat::ui::dialogBoxParam(qvrResourceModule().instance(), int(LocalDialogId(dialogId)), parent, proc, param);
}

// Returns at once with a modeless window, or null on failure. The caller must keep a message loop
// running and destroy the window itself.
HWND CreateConnectionDialog(UINT dialogId, HWND parent, DLGPROC proc, LPARAM param)
{
    AddConnectionDialogs();
    return plat::ui::createDialogParam(qvrResourceModule().instance(), int(LocalDialogId(dialogId)), parent, proc, param);
}
