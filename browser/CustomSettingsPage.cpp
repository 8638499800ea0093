/*
 * Runs the sheet page that edits the home page, user name, password and remember option of a
 * shared QVRSettings. WM_INITDIALOG allocates the page's state, stores it in DWL_USER and fills
 * the controls; later messages fetch it from there until WM_DESTROY frees it. Field texts stay in
 * the controls until PSN_APPLY copies them to the settings, but an edit of the password marks the
 * settings at once.
 */
#include "browser/CustomSettingsPage.h"

#include "browser/SettingsPageContext.h"
#include "browser/SettingsResources.h"
#include "browser/SheetEditCommands.h"
#include "core/connection/dialogs/SubclassedEdits.h"
#include "platform/text/WideText.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/Window.h"

namespace qvrweb {

namespace {

using namespace plat::ui;

constexpr char16_t kPasswordPlaceholder[] = u"xxxxxxxx";
constexpr int kUserNameMaxChars = 63;
constexpr int kPasswordMaxChars = 39;

struct CustomPageState {
    SettingsPageContext* context = nullptr;
    SubclassedEdits edits;
};

CustomPageState* stateOf(HWND page) { return reinterpret_cast<CustomPageState*>(getWindowLong(page, DWL_USER)); }

void open(HWND page, CustomPageState& state) {
    QVRSettings& settings = *state.context->settings;
    // The fields get the tap-and-hold edit menu of the core library.
    state.edits.attach(page, {IDC_HOME_PAGE, IDC_USER_NAME, IDC_PASSWORD});
    setDlgItemText(page, IDC_HOME_PAGE, settings.homePage.value_or(u""));
    setDlgItemText(page, IDC_USER_NAME, settings.userName);
    setDlgItemText(page, IDC_PASSWORD, kPasswordPlaceholder);
    // Setting the placeholder sends EN_CHANGE, whose handler sets this flag through the state
    // already stored in DWL_USER. The flag must therefore be cleared after the text is set, or
    // applying an untouched page would store the placeholder as the password.
    settings.securityBits &= ~kSecurityNewPassword;
    enableWindow(getDlgItem(page, IDC_USE_CURRENT_PAGE), settings.currentPage ? TRUE : FALSE);
    checkDlgButton(page, IDC_REMEMBER_PASSWORD, (settings.securityBits & kSecuritySavePassword) ? 1 : 0);
}

// The buffer has one place more than maxChars for the terminator, so the user name's limit of 63
// asks for 64 and longer input is cut. The returned length leaves out the terminator and trims the
// string; an empty field gives an empty string.
std::u16string fieldText(HWND page, int id, int maxChars) {
    std::u16string text(static_cast<size_t>(maxChars) + 1, u'\0');
    const UINT length = getDlgItemText(page, id, text.data(), maxChars + 1);
    text.resize(length);
    return text;
}

void apply(HWND page, QVRSettings& settings) {
    std::u16string home = dlgItemText(page, IDC_HOME_PAGE);
    if (home.empty()) {
        // An empty field is kept as an absent value, not as an empty string; open() turns it back
        // into an empty field.
        settings.homePage.reset();
    } else {
        settings.homePage = std::move(home);
    }
    const std::u16string user = fieldText(page, IDC_USER_NAME, kUserNameMaxChars);
    plat::copyToField(settings.userName, kUserNameChars, user);
    // A lower-case copy goes beside the name as typed, so the two have to change together.
    plat::copyToField(settings.engineUserName, kUserNameChars, plat::wideToLower(user));
    if (settings.securityBits & kSecurityNewPassword) {
        std::u16string password = fieldText(page, IDC_PASSWORD, kPasswordMaxChars);
        plat::copyToField(settings.password, kPasswordChars, password);
        std::fill(password.begin(), password.end(), u'\0');
    }
    if (isDlgButtonChecked(page, IDC_REMEMBER_PASSWORD) == 1) {
        settings.securityBits |= kSecuritySavePassword;
    } else {
        settings.securityBits &= ~kSecuritySavePassword;
    }
}

}  // namespace

BOOL CustomPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    CustomPageState* state = stateOf(page);
    switch (message) {
    case WM_INITDIALOG: {
        const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGE*>(lParam);
        state = new CustomPageState;
        state->context = reinterpret_cast<SettingsPageContext*>(sheetPage->lParam);
        setWindowLong(page, DWL_USER, reinterpret_cast<LONG_PTR>(state));
        open(page, *state);
        return TRUE;
    }
    case WM_DESTROY:
        // Cleared before the delete, so a later message finds null, which the command and notify
        // cases test for, and not a freed state.
        setWindowLong(page, DWL_USER, 0);
        delete state;
        return FALSE;
    case WM_COMMAND:
        if (!state) {
            return FALSE;
        }
        if (LOWORD(wParam) == IDC_PASSWORD && HIWORD(wParam) == EN_CHANGE) {
            state->context->settings->securityBits |= kSecurityNewPassword;
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_USE_CURRENT_PAGE && HIWORD(wParam) == BN_CLICKED) {
            setDlgItemText(page, IDC_HOME_PAGE, state->context->settings->currentPage.value_or(u""));
            return TRUE;
        }
        return RunSheetEditCommand(wParam) ? TRUE : FALSE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!state || !header) {
            return FALSE;
        }
        if (header->code == PSN_SETACTIVE) {
            state->context->settings->settingsPage = 0;
        } else if (header->code == PSN_APPLY) {
            apply(page, *state->context->settings);
        } else {
            return FALSE;
        }
        // The sheet reads the notification's result from DWL_MSGRESULT; the TRUE returned only
        // tells it that the message was handled.
        setWindowLong(page, DWL_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace qvrweb
