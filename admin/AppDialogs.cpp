/*
 * Runs the two modal dialogs, each on a working copy of the caller's settings. The copy's address
 * arrives with WM_INITDIALOG, is kept in DWL_USER and is fetched from there for later messages. OK
 * gathers the fields into a separate object, checks them and then overwrites the copy, which goes
 * back to the caller after the dialog has ended with IDOK. Rejected input therefore changes
 * neither the copy nor the caller's settings.
 */
#include "admin/AppDialogs.h"

#include <algorithm>

#include "admin/AdminIds.h"
#include "admin/AdminResources.h"
#include "admin/BrowseFileDialog.h"
#include "admin/PageSupport.h"
#include "core/database/ConnectionRecords.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"

namespace admin {

namespace {

using namespace plat::ui;

// The widths of the APP text fields, less their terminator.
constexpr int kTitleChars = static_cast<int>(std::size(APP{}.title)) - 1;
constexpr int kPathChars = static_cast<int>(std::size(APP{}.path)) - 1;
constexpr int kMessageChars = static_cast<int>(std::size(APP{}.message)) - 1;

// Limits typing to what fits the record's field with its terminator.
void limitText(HWND dialog, int id, int chars) {
    sendDlgItemMessage(dialog, id, EM_LIMITTEXT, static_cast<WPARAM>(chars), 0);
}

// Runs the Browse File dialog in file mode from the path in field `id`; on OK
// the field gets the chosen file.
void browseInto(HWND dialog, int id) {
    BrowseFileRequest request;
    // The field's present text is the starting path; on Cancel the field is left as it is.
    request.result = dlgItemText(dialog, id);
    if (RunBrowseFileDialog(dialog, request) == IDOK) {
        setDlgItemText(dialog, id, request.result);
    }
}

// Both dialogs' title, message and path fields (the path in field `pathId`):
// limited to the APP widths and filled from `fields`.
template <typename Fields>
void showTextFields(HWND dialog, int pathId, const Fields& fields) {
    limitText(dialog, IDC_TITLE, kTitleChars);
    limitText(dialog, IDC_MESSAGE, kMessageChars);
    limitText(dialog, pathId, kPathChars);
    setDlgItemText(dialog, IDC_TITLE, fields.title);
    setDlgItemText(dialog, IDC_MESSAGE, fields.message);
    setDlgItemText(dialog, pathId, fields.path);
}

BOOL propertiesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* properties = reinterpret_cast<AppProperties*>(getWindowLong(dialog, DWL_USER));
    switch (message) {
    case WM_INITDIALOG:
        properties = reinterpret_cast<AppProperties*>(lParam);
        // The pointer is stored before the fields are filled, because setting an edit field's text
        // can itself send WM_COMMAND to this procedure.
        setWindowLong(dialog, DWL_USER, lParam);
        showTextFields(dialog, IDC_APP_PATH, *properties);
        checkDlgButton(dialog, IDC_INTERNET, properties->internet ? 1 : 0);
        checkDlgButton(dialog, IDC_VPN, properties->vpn ? 1 : 0);
        return TRUE;
    case WM_COMMAND:
        // Commands sent while the controls are being created can come before WM_INITDIALOG, when
        // there are no settings to work on yet.
        if (!properties) {
            return FALSE;
        }
        switch (LOWORD(wParam)) {
        case IDC_BROWSE: browseInto(dialog, IDC_APP_PATH); return TRUE;
        case IDOK: {
            AppProperties entered{dlgItemText(dialog, IDC_TITLE), dlgItemText(dialog, IDC_APP_PATH),
                                  dlgItemText(dialog, IDC_MESSAGE), isDlgButtonChecked(dialog, IDC_INTERNET) == 1,
                                  isDlgButtonChecked(dialog, IDC_VPN) == 1};
            // The message text may be empty, the title and the path may not. Returning without
            // endDialog keeps the dialog open with the user's input.
            if (entered.title.empty() || entered.path.empty()) {
                showAdminMessage(dialog, IDS_APP_FIELDS_MANDATORY, MB_OK);
                return TRUE;
            }
            *properties = entered;
            endDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL: endDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

// A colour field's integer (an optional sign, digits, spaces around), values
// beyond the long range saturated; false (with the focus on it) when the
// field holds no integer.
bool readColour(HWND dialog, int id, long& value) {
    const std::u16string text = dlgItemText(dialog, id);
    size_t at = text.find_first_not_of(u' ');
    const size_t end = text.find_last_not_of(u' ');
    bool negative = false;
    // Example: for " -12 " the first non-space is at 1 and the last at 3; the sign moves the start
    // to 2, the digits give 12 and the result is -12.
    if (at != std::u16string::npos && (text[at] == u'-' || text[at] == u'+')) {
        negative = text[at] == u'-';
        ++at;
    }
    // An empty or blank field has no first character. A lone "-" has its start moved to 1 while
    // its end is 0, so it fails the last test.
    bool valid = at != std::u16string::npos && end != std::u16string::npos && at <= end;
    constexpr long kSaturated = 1L << 30;
    long parsed = 0;
    for (size_t i = at; valid && i <= end; ++i) {
        // A space between digits is rejected here, since only the outer spaces were skipped.
        if (text[i] < u'0' || text[i] > u'9') {
            valid = false;
            break;
        }
        parsed = std::min(kSaturated, parsed * 10 + (text[i] - u'0'));
    }
    if (!valid) {
        showAdminMessage(dialog, IDS_ENTER_INTEGER, MB_OK | MB_ICONEXCLAMATION);
        // The focus is set after the message box has closed, so that it ends up in the faulty
        // field.
        setFocus(getDlgItem(dialog, id));
        return false;
    }
    // Negative and large values are accepted here; setLogo limits them when storing, so -12
    // becomes 0 and 300 becomes 255.
    value = negative ? -parsed : parsed;
    return true;
}

BOOL logoProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* logo = reinterpret_cast<LogoSettings*>(getWindowLong(dialog, DWL_USER));
    switch (message) {
    case WM_INITDIALOG:
        logo = reinterpret_cast<LogoSettings*>(lParam);
        setWindowLong(dialog, DWL_USER, lParam);
        showTextFields(dialog, IDC_LOGO_PATH, *logo);
        // TRUE shows the number as signed, which matches the sign that readColour accepts.
        setDlgItemInt(dialog, IDC_RED, static_cast<UINT>(logo->red), TRUE);
        setDlgItemInt(dialog, IDC_GREEN, static_cast<UINT>(logo->green), TRUE);
        setDlgItemInt(dialog, IDC_BLUE, static_cast<UINT>(logo->blue), TRUE);
        return TRUE;
    case WM_COMMAND:
        if (!logo) {
            return FALSE;
        }
        switch (LOWORD(wParam)) {
        case IDC_BROWSE: browseInto(dialog, IDC_LOGO_PATH); return TRUE;
        case IDOK: {
            LogoSettings entered{dlgItemText(dialog, IDC_TITLE), dlgItemText(dialog, IDC_LOGO_PATH),
                                 dlgItemText(dialog, IDC_MESSAGE)};
            // The test stops at the first field that fails, so the user sees one message and the
            // focus stays on that field. The colours read so far are in the separate object and
            // are dropped.
            if (!readColour(dialog, IDC_RED, entered.red) || !readColour(dialog, IDC_GREEN, entered.green) ||
                !readColour(dialog, IDC_BLUE, entered.blue)) {
                return TRUE;
            }
            *logo = entered;
            endDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL: endDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

// Runs dialog `templateId` on a copy of `settings`, which takes the copy only
// on OK. IDOK or IDCANCEL.
template <typename Settings>
int runOnCopy(HWND owner, int templateId, DLGPROC proc, Settings& settings) {
    Settings working = settings;
    // Any result other than IDOK counts as a cancel, including the failure value of a dialog that
    // could not be created.
    if (dialogBoxParam(adminInstance(), templateId, owner, proc, reinterpret_cast<LPARAM>(&working)) != IDOK) {
        return IDCANCEL;
    }
    settings = working;
    return IDOK;
}

}  // namespace

int RunAppPropertiesDialog(HWND owner, AppProperties& properties) {
    return runOnCopy(owner, IDD_APP_PROPERTIES, propertiesProc, properties);
}

int RunAppLogoDialog(HWND owner, LogoSettings& logo) { return runOnCopy(owner, IDD_APP_LOGO, logoProc, logo); }

}  // namespace admin
