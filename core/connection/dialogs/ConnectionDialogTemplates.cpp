/*
 * Keeps the layouts of the connection dialogs in a table built in code and opens dialogs from
 * them. Control flows from templates(), which builds the table on first use, through
 * AddConnectionDialogs, which hands each entry to the resource module, to the two functions that
 * open a dialog by the id LocalDialogId returns. ConnectionDialogTemplate needs no registration,
 * as it copies straight from the table. The control ids in the table are the only link to the code
 * that fills and reads the dialogs, so an id changed on one side must be changed on the other.
 */
#include "core/connection/dialogs/ConnectionDialogTemplates.h"

#include <map>
#include <mutex>

#include "core/connection/dialogs/ConnectionChoosers.h"
#include "core/connection/dialogs/ConnectionDialogs.h"
#include "core/services/Language.h"
#include "core/services/QvrResourceModule.h"
#include "platform/ui/WindowStyles.h"

using plat::ui::DialogItemTemplate;
using plat::ui::DialogTemplate;

namespace {

// WS_VISIBLE makes a dialog appear as soon as it is created. The IDD_COVER entry spells out its
// style without that flag, so it stays hidden until some code shows it.
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_VISIBLE;
// The dialogs that show above the calling program.
constexpr DWORD kTopmost = WS_EX_TOPMOST;

// Labels get no style flags and so no tab stop. An id of -1 marks a label that no code addresses;
// one whose text is set at run time, such as IDC_MESSAGE, needs a real id.
DialogItemTemplate text(int id, const char16_t* value, short x, short y, short cx, short cy) {
    return {u"Static", id, value, x, y, cx, cy, 0};
}

// Makes a single-line field with a fixed height of 12. ES_AUTOHSCROLL lets the text grow past the
// visible width. The multi-line hint fields are written out in the table instead, because they
// need another height and must have neither the border nor the tab stop added here.
DialogItemTemplate edit(int id, short x, short y, short cx, DWORD style = 0) {
    return {u"Edit", id, u"", x, y, cx, 12, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | style};
}

// The style comes before the width, so a button with its own width has to name a style too, as
// "Hide Status" does with 0. Ids 1 and 2 are IDOK and IDCANCEL, the values dialog procedures
// receive for these buttons and for the Enter and Escape keys.
DialogItemTemplate button(int id, const char16_t* caption, short x, short y, DWORD style = 0, short cx = 50) {
    return {u"Button", id, caption, x, y, cx, 14, WS_TABSTOP | style};
}

// clang-format off
const std::map<UINT, DialogTemplate>& templates()
{
    // Each id stands twice, as the map's key and as the template's first member. Lookups go by the
    // key while registration passes on just the template, so the two must agree. Most layouts are
    // 140 units wide: a control at 7 with a width of 126 ends at 133 and leaves 7 on both sides,
    // and an OK at 20 and a Cancel at 76, each 50 wide, end at 70 and 126. A combo box's height
    // includes its dropped-down list, which is why 60 is given for a box that looks one line high.
    static const std::map<UINT, DialogTemplate> all = {
        {IDD_CONN_STATUS,
         {IDD_CONN_STATUS, u"QVRConnection", kPopup, 10, 40, 140, 60,
          {text(-1, u"Status: Connected", 7, 7, 126, 10), button(1, u"Disconnect", 7, 38, BS_DEFPUSHBUTTON, 60),
           button(2, u"Hide Status", 73, 38, 0, 60)}, kTopmost}},
        {IDD_CONN_PROGRESS,
         {IDD_CONN_PROGRESS, u"QVRConnection Progress", kPopup, 10, 40, 140, 60,
          {text(IDC_MESSAGE, u"", 7, 7, 126, 20), button(1, u"Cancel", 45, 38)}, kTopmost}},
        {IDD_SELECT_CONN_TYPE,
         {IDD_SELECT_CONN_TYPE, u"Select Connection", kPopup, 10, 40, 140, 80,
          {text(-1, u"Connection:", 7, 7, 126, 10),
           {u"ComboBox", IDC_CONN_TYPE, u"", 7, 20, 126, 60, WS_TABSTOP | CBS_DROPDOWNLIST},
           button(1, u"OK", 20, 58, BS_DEFPUSHBUTTON), button(2, u"Cancel", 76, 58)}}},
        {IDD_SELECT_PHONE,
         {IDD_SELECT_PHONE, u"Select Phone", kPopup, 10, 40, 140, 80,
          {text(-1, u"Phone:", 7, 7, 126, 10),
           {u"ComboBox", IDC_PHONE_LIST, u"", 7, 20, 126, 60, WS_TABSTOP | CBS_DROPDOWNLIST},
           button(1, u"OK", 20, 58, BS_DEFPUSHBUTTON), button(2, u"Cancel", 76, 58)},
          kTopmost}},
        {IDD_SELECT_PROVIDER,
         {IDD_SELECT_PROVIDER, u"Select Provider", kPopup, 10, 40, 140, 80,
          {text(-1, u"Provider:", 7, 7, 126, 10),
           {u"ComboBox", IDC_PROVIDER_LIST, u"", 7, 20, 126, 60, WS_TABSTOP | CBS_DROPDOWNLIST},
           button(1, u"OK", 20, 58, BS_DEFPUSHBUTTON), button(2, u"Cancel", 76, 58)}}},
        {IDD_SELECT_ROAMING,
         {IDD_SELECT_ROAMING, u"Select A Provider", kPopup, 10, 20, 140, 130,
          {text(-1, u"Suggested data-roaming options", 7, 5, 126, 18),
           text(-1, u"for your SIM in this country:", 7, 23, 126, 10),
           {u"ListBox", IDC_ROAMING_LIST, u"", 7, 35, 126, 65, WS_TABSTOP | WS_BORDER | WS_VSCROLL},
           button(1, u"OK", 20, 108, BS_DEFPUSHBUTTON), button(2, u"Cancel", 76, 108)}}},
        {IDD_SELECT_PROTOCOL,
         {IDD_SELECT_PROTOCOL, u"Select Connection", kPopup, 10, 30, 140, 110,
          {text(-1, u"Network:", 7, 7, 40, 10), edit(IDC_NETWORK_NAME, 50, 5, 83, ES_READONLY),
           text(IDC_MOBILE_LABEL, u"Mobile:", 7, 23, 40, 10), edit(IDC_MOBILE_NAME, 50, 21, 83, ES_READONLY),
           text(-1, u"Connection:", 7, 39, 126, 10),
           {u"ComboBox", IDC_PROTOCOL_LIST, u"", 7, 50, 126, 50, WS_TABSTOP | CBS_DROPDOWNLIST},
           button(1, u"OK", 20, 88, BS_DEFPUSHBUTTON), button(2, u"Cancel", 76, 88)},
          kTopmost}},
        {IDD_SECURITY,
         {IDD_SECURITY, u"Security", kPopup, 0, 0, 0, 0,
          // Three lines for each explanation: the language copies need them.
          {{u"Button", IDC_SECURITY_ACTIVE, u"Active", 7, 4, 146, 12, WS_TABSTOP | BS_AUTOCHECKBOX},
           {u"Button", IDC_REQ_ENCRYPTION, u"Require Encryption", 7, 18, 146, 12, WS_TABSTOP | BS_AUTOCHECKBOX},
           text(-1, u"Prevents PPP Driver from using PAP plain-text. Supports CHAP and SPAP.", 17, 31, 136, 28),
           {u"Button", IDC_REQ_MS_ENCRYPTION, u"Require Microsoft Encryption", 7, 60, 146, 12,
            WS_TABSTOP | BS_AUTOCHECKBOX},
           text(-1, u"Prevents PPP Driver from using PAP plain-text or MD5-CHAP. Supports MS-CHAP.", 17, 73, 136,
                28),
           {u"Button", IDC_REQ_DATA_ENCRYPTION, u"Require Data Encryption", 7, 102, 146, 12,
            WS_TABSTOP | BS_AUTOCHECKBOX},
           text(-1, u"Connection drops, if Data encryption negotiation fails.", 17, 115, 136, 28),
           button(1, u"OK", 20, 150, BS_DEFPUSHBUTTON), button(2, u"Cancel", 76, 150)}}},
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
    // The table is a function-local static, so the reference and the pointers into it stay valid
    // after the call.
    return all;
}
// clang-format on

}  // namespace

void AddConnectionDialogs() {
    static std::once_flag once;
    // Threads that arrive during the first registration wait here until it is done, so the
    // templates are registered whenever this function returns. If the registration throws, the
    // flag stays unset and the next call tries again.
    std::call_once(once, [] {
        for (const auto& [id, dialog] : templates())
            addQvrDialog(dialog);
    });
}

std::optional<DialogTemplate> ConnectionDialogTemplate(UINT dialogId, int id) {
    auto found = templates().find(dialogId);
    // An id outside the table is an expected case and not an error; callers must test the optional
    // before using it.
    if (found == templates().end())
        return std::nullopt;
    // Works on a copy, because the table is shared by the whole process. Asking for IDD_SECURITY
    // under id 200 gives a layout numbered 200, while the table's entry keeps 1144.
    DialogTemplate copy = found->second;
    copy.id = id;
    return copy;
}

plat::ui::INT_PTR RunConnectionDialog(UINT dialogId, HWND parent, DLGPROC proc, LPARAM param) {
    // The templates must be in the resource module before the dialog is opened from it. Doing this
    // here spares callers a set-up step, and after the first time it costs only the check of the
    // flag.
    AddConnectionDialogs();
    return plat::ui::dialogBoxParam(qvrResourceModule().instance(), int(LocalDialogId(dialogId)), parent, proc, param);
}

// Returns as soon as the window exists, unlike the modal form, which returns when the dialog ends.
// The caller then owns the window: it must destroy it and pass its messages through
// isDialogMessage for the keyboard to work, as CConnProgressDlg does. `param` reaches the
// procedure with WM_INITDIALOG, so what it points to must live as long as the procedure uses it.
HWND CreateConnectionDialog(UINT dialogId, HWND parent, DLGPROC proc, LPARAM param) {
    AddConnectionDialogs();
    return plat::ui::createDialogParam(qvrResourceModule().instance(), int(LocalDialogId(dialogId)), parent, proc,
                                       param);
}
