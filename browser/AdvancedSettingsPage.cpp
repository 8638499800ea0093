/*
 * Shows the size limits and the encryption choice of the settings in a property sheet page and
 * writes them back when the sheet is applied. The sheet's page record brings the context, which
 * AdvancedPageProc keeps in the dialog's DWL_USER word, so WM_INITDIALOG has to come before any
 * message that needs it. Edits stay in the controls until PSN_APPLY, whereas the three clear
 * buttons act at once and are not undone by cancelling the sheet.
 */
#include "browser/AdvancedSettingsPage.h"

#include <algorithm>

#include "browser/SettingsKeys.h"
#include "browser/SettingsPageContext.h"
#include "browser/SettingsResources.h"
#include "browser/SheetEditCommands.h"
#include "engine/browser/widget/WidgetApi.h"
#include "platform/registry/RegistryKey.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/UpDownControl.h"
#include "platform/ui/Window.h"

namespace qvrweb {

namespace {

using namespace plat::ui;

constexpr UINT kHistoryMaxKilobytes = 256;
constexpr UINT kCacheMaxKilobytes = 2048;
constexpr int kSpinStep = 10;
constexpr int kKilobyteShift = 10;
// The largest size in kilobytes whose byte count fits 32 bits.
constexpr UINT kLargestKilobytes = 0xFFFFFFFFu >> kKilobyteShift;

SettingsPageContext* contextOf(HWND page) {
    return reinterpret_cast<SettingsPageContext*>(getWindowLong(page, DWL_USER));
}

// Empties both the widget's history and the stored list of typed addresses, so that neither still
// shows where the user has been. The button and a changed history limit both come through here.
void clearHistory(qvr::WidgetInstance* widget) {
    zorbHstClear(widget);
    plat::RegistryKey::deleteKey(plat::Hive::CurrentUser, kTypedUrlsKey);
}

void showSize(HWND page, int field, int spin, UINT maximum, uint32_t bytes) {
    sendDlgItemMessage(page, spin, UDM_SETRANGE32, 0, static_cast<LPARAM>(maximum));
    const UINT kilobytes = bytes >> kKilobyteShift;
    // The position travels in 16 bits and is held to the spin's maximum. The field is set
    // afterwards with the real number, so a limit above the range stays visible: 4096 KB of cache
    // puts the spin at 2048 and the field at 4096.
    sendDlgItemMessage(page, spin, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(std::min(kilobytes, maximum)), 0));
    setDlgItemInt(page, field, kilobytes, FALSE);
}

// The field's size in bytes; a number too large for a byte count is held
// to the largest one.
uint32_t sizeOf(HWND page, int field) {
    BOOL read = FALSE;
    const UINT kilobytes = getDlgItemInt(page, field, &read, FALSE);
    // Holding comes before the shift, as 4194304 KB would wrap to 0 bytes. An entry of 5000000
    // becomes 4194303 KB, which is 4294966272 bytes.
    return std::min(kilobytes, kLargestKilobytes) << kKilobyteShift;
}

void open(HWND page, const QVRSettings& settings) {
    showSize(page, IDC_HISTORY_SIZE, IDC_HISTORY_SPIN, kHistoryMaxKilobytes, settings.historySize);
    showSize(page, IDC_CACHE_SIZE, IDC_CACHE_SPIN, kCacheMaxKilobytes, settings.cacheSize);
    checkDlgButton(page, IDC_ALWAYS_ENCRYPT, (settings.securityBits & kSecurityAlwaysEncrypt) ? 1 : 0);
}

void apply(HWND page, const SettingsPageContext& context) {
    QVRSettings& settings = *context.settings;
    const uint32_t cache = sizeOf(page, IDC_CACHE_SIZE);
    // An unchanged size leaves the cache alone, so applying the sheet for another setting does not
    // cost the user its content. The history below is treated the same way.
    if (cache != settings.cacheSize) {
        zorbCchFlush(context.widget);
        settings.cacheSize = cache;
    }
    const uint32_t history = sizeOf(page, IDC_HISTORY_SIZE);
    if (history != settings.historySize) {
        clearHistory(context.widget);
        settings.historySize = history;
    }
    if (isDlgButtonChecked(page, IDC_ALWAYS_ENCRYPT) == 1) {
        settings.securityBits |= kSecurityAlwaysEncrypt;
    } else {
        settings.securityBits &= ~kSecurityAlwaysEncrypt;
    }
    // This bit is set on every apply, whatever the check box says; the page has no control for it.
    settings.securityBits |= kSecurityAuthenticate;
}

BOOL command(const SettingsPageContext& context, WPARAM wParam) {
    // BN_CLICKED is 0, so menu commands pass this test too; ids not listed here fall through to
    // the edit commands.
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_CLEAR_HISTORY: clearHistory(context.widget); return TRUE;
        case IDC_CLEAR_CACHE: zorbCchFlush(context.widget); return TRUE;
        case IDC_CLEAR_SESSION: zorbWidResetSession(context.widget); return TRUE;
        default: break;
        }
    }
    return RunSheetEditCommand(wParam) ? TRUE : FALSE;
}

}  // namespace

BOOL AdvancedPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    SettingsPageContext* context = contextOf(page);
    switch (message) {
    case WM_INITDIALOG: {
        const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGE*>(lParam);
        context = reinterpret_cast<SettingsPageContext*>(sheetPage->lParam);
        setWindowLong(page, DWL_USER, reinterpret_cast<LONG_PTR>(context));
        open(page, *context->settings);
        return TRUE;
    }
    case WM_COMMAND: return context ? command(*context, wParam) : FALSE;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (!context || !header) {
            return FALSE;
        }
        if (header->code == UDN_DELTAPOS) {
            // The spin proposes a step of 1 or -1, which becomes 10 or -10 kilobytes. The result
            // of 0 set below lets the changed step go ahead.
            reinterpret_cast<NMUPDOWN*>(header)->iDelta *= kSpinStep;
        } else if (header->code == PSN_SETACTIVE) {
            context->settings->settingsPage = 1;
        } else if (header->code == PSN_APPLY) {
            apply(page, *context);
        } else {
            return FALSE;
        }
        // A dialog procedure hands its answer to a notification through this word. 0 accepts the
        // activation, the spin step and the apply.
        setWindowLong(page, DWL_MSGRESULT, 0);
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace qvrweb
