/*
 * Runs the Settings sheet on a copy of the program's settings and gives property sheets their Edit
 * menu bar. ShowSettingsSheet refreshes the copy from the widget, lends it to both pages through
 * one context and, once the sheet has closed, takes over either the whole copy or just the page
 * number before it saves. While a sheet is being created, SheetCallback has giveMenuBar attach the
 * menu and put sheetWindowProc in front of the sheet's own window procedure. The replaced
 * procedures are kept in g_sheetProcedures, guarded by g_sheetsLock, until WM_DESTROY.
 */
#include "browser/SettingsSheet.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>

#include "browser/AdvancedSettingsPage.h"
#include "browser/BrowserCommands.h"
#include "browser/BrowserModule.h"
#include "browser/CustomSettingsPage.h"
#include "browser/MainWindowWords.h"
#include "browser/SettingsHandOver.h"
#include "browser/SettingsPageContext.h"
#include "browser/SettingsResources.h"
#include "browser/SettingsStore.h"
#include "engine/browser/LocalizedResourceId.h"
#include "engine/browser/widget/WidgetApi.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/ToolBarControl.h"
#include "platform/ui/Window.h"

namespace qvrweb {

namespace {

using namespace plat::ui;

constexpr char16_t kSheetCaption[] = u"Settings";
constexpr int kSheetPageCount = 2;
constexpr uint16_t kAddressChars = 2048;

// The sheets' window procedures before SheetCallback took them over; the
// menu bar's menu is freed when its sheet goes.
std::mutex g_sheetsLock;
std::map<HWND, WNDPROC> g_sheetProcedures;

LRESULT sheetWindowProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = nullptr;
    {
        // The lock covers the lookup only. The previous procedure is called after its release,
        // because handling one message can send the sheet another and re-enter this function, and
        // std::mutex is not recursive.
        std::lock_guard guard(g_sheetsLock);
        auto found = g_sheetProcedures.find(sheet);
        if (found != g_sheetProcedures.end()) {
            previous = found->second;
            if (message == WM_DESTROY) {
                g_sheetProcedures.erase(found);
            }
        }
    }
    // Sent just before a popup opens, with the popup's handle in wParam, so the edit items are
    // updated each time the user opens the menu.
    if (message == WM_INITMENUPOPUP) {
        EnableEditMenu(reinterpret_cast<HMENU>(wParam));
        return 0;
    }
    if (message == WM_DESTROY) {
        HMENU menu = getMenu(sheet);
        // Detached first, so that the window no longer refers to the menu when destroyMenu frees
        // it.
        setMenu(sheet, nullptr);
        if (previous) {
            // Messages that follow WM_DESTROY, such as WM_NCDESTROY, go straight to the old
            // procedure; the map has no entry for this sheet any more.
            setWindowLong(sheet, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        }
        if (menu) {
            destroyMenu(menu);
        }
    }
    return previous ? callWindowProc(previous, sheet, message, wParam, lParam)
                    : defWindowProc(sheet, message, wParam, lParam);
}

void giveMenuBar(HWND sheet) {
    const HINSTANCE module = browserInstance();
    HMENU menu = loadMenu(module, qvr::LocalizedResourceId(module, IDR_SHEET_MENU_BAR, qvr::RT_MENU));
    if (!menu) {
        return;
    }
    // Until the menu bar exists the menu belongs to this function, which must free it on failure.
    // Afterwards sheetWindowProc frees it.
    if (!createMenuBar(sheet, menu)) {
        destroyMenu(menu);
        return;
    }
    auto previous = reinterpret_cast<WNDPROC>(getWindowLong(sheet, GWL_WNDPROC));
    {
        std::lock_guard guard(g_sheetsLock);
        // Recorded before the procedure is swapped: a message that arrived in between would find
        // no entry and go to defWindowProc instead of the sheet's own procedure.
        g_sheetProcedures[sheet] = previous;
    }
    setWindowLong(sheet, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&sheetWindowProc));
}

// Each value is replaced only when its query returns 0, so a failed query leaves what the stored
// settings held.
void takeWidgetState(qvr::WidgetInstance* widget, QVRSettings& settings) {
    qvr::ZorbWidStatus status;
    // One element more than the limit passed below, and zeroed, so the address stays terminated
    // even when all 2048 characters are used.
    char16_t address[kAddressChars + 1] = {};
    if (zorbWidGetStatus(widget, &status, nullptr, 0, address, kAddressChars) == 0 && address[0] != u'\0') {
        settings.currentPage = address;
    }
    uint32_t cache[2] = {};
    if (zorbCchGetStatus(widget, cache) == 0) {
        settings.cacheSize = cache[0];
    }
    uint32_t history = 0;
    if (zorbHstGetSize(widget, &history) == 0) {
        settings.historySize = history;
    }
}

}  // namespace

int SheetCallback(HWND sheet, UINT message, LPARAM) {
    switch (message) {
    case PSCB_INITIALIZED: giveMenuBar(sheet); return 0;
    case PSCB_GETVERSION: return kSheetVersion;
    default: return 0;
    }
}

void ShowSettingsSheet(HWND mainWindow, int page) {
    auto* widget = reinterpret_cast<qvr::WidgetInstance*>(getWindowLong(mainWindow, kMainWindowWidgetWord));
    QVRSettings& settings = programSettings();
    // The pages edit a copy: only OK hands it over. Cancel, or the program
    // closed while the sheet is open, leaves nothing half-changed (a password
    // typed but never confirmed).
    QVRSettings edited = settings;
    takeWidgetState(widget, edited);

    const HINSTANCE module = browserInstance();
    SettingsPageContext context{&edited, widget};
    PROPSHEETHEADER header;
    header.hwndParent = mainWindow;
    header.hInstance = module;
    header.pszCaption = kSheetCaption;
    header.pfnCallback = SheetCallback;
    auto sheetPage = [&](UINT templateId, DLGPROC proc) {
        PROPSHEETPAGE made;
        made.templateId = static_cast<int>(qvr::LocalizedResourceId(module, templateId, qvr::RT_DIALOG));
        made.hInstance = module;
        made.pfnDlgProc = proc;
        // Both pages get the same pointer. It leads to locals of ShowSettingsSheet, so it is valid
        // only until this function returns.
        made.lParam = reinterpret_cast<LPARAM>(&context);
        return made;
    };
    header.pages = {sheetPage(IDD_SETTINGS_CUSTOM, CustomPageProc), sheetPage(IDD_SETTINGS_ADVANCED, AdvancedPageProc)};
    // A stored page the sheet doesn't have (the installer stores 3) opens the first.
    const int start = page >= 0 ? page : static_cast<int>(settings.settingsPage);
    // With page -1 and a stored page of 1 the sheet opens on Advanced. The lower bound is tested
    // too, since a stored number can turn negative in the cast.
    header.nStartPage = start >= 0 && start < kSheetPageCount ? static_cast<UINT>(start) : 0;
    const bool confirmed = propertySheet(header) == kPropertySheetOk;

    // The current page only serves the open sheet, so it is dropped before the copy can become the
    // program's record.
    edited.currentPage.reset();
    if (confirmed) {
        settings = edited;
        // Comes before the save, because SaveSettings writes the password as the record holds it,
        // and by then the engine has normally replaced a new one by its digest.
        ApplySettings(widget, settings);
    } else {
        // The sheet opens next on the page shown last, whichever way it closed.
        settings.settingsPage = edited.settingsPage;
    }
    std::fill(std::begin(edited.password), std::end(edited.password), u'\0');
    SaveSettings(settings);
}

}  // namespace qvrweb
