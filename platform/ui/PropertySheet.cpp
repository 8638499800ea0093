/*
 * Runs a tabbed modal dialog whose state is one SheetState on the stack of propertySheet, reached
 * from sheetProc through the sheet's DWL_USER. propertySheet finds the template of each page
 * before a window exists; WM_INITDIALOG then adds the tabs, runs the callback, places the strip
 * and shows the start page. Tab changes, PSM_SETCURSEL and a page that refuses to apply go through
 * showPage, which has makePage create a page on first use. Tabs, header pages, templates and page
 * windows share one index, so their order must stay the same.
 */
#include "platform/ui/PropertySheet.h"

#include "platform/ui/ControlMessages.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/Shell.h"
#include "platform/ui/TabControl.h"
#include "platform/ui/Window.h"

namespace plat::ui {

namespace {

struct SheetState {
    // Borrowed from the caller of propertySheet, which blocks until the sheet closes, so the
    // header outlives this pointer.
    const PROPSHEETHEADER* header = nullptr;
    std::vector<HWND> pages;  // nullptr until made
    std::vector<DialogTemplate> templates;
    // Index of the page shown, or -1 until showPage first succeeds.
    int current = -1;
};

// Null until WM_INITDIALOG has stored the pointer, which is why sheetProc tests it before use.
SheetState* stateOf(HWND sheet) { return reinterpret_cast<SheetState*>(getWindowLong(sheet, DWL_USER)); }

LRESULT tellPage(HWND page, UINT code, LPARAM lParam = 0) {
    PSHNOTIFY notice;
    notice.hdr.hwndFrom = getParent(page);
    notice.hdr.idFrom = 0;
    notice.hdr.code = code;
    notice.lParam = lParam;
    sendMessage(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
    // A dialog procedure returns only whether it handled a message, so the page's real answer is
    // read from DWL_MSGRESULT.
    return getWindowLong(page, DWL_MSGRESULT);
}

// The tab strip lies along the bottom of the sheet: above its menu bar when
// the program gave it one (createMenuBar makes the bar's menu the sheet's),
// else at the bottom of the work area, so no strip of the sheet stays empty.
// The pages fill the room above the strip.
RECT tabStripArea(HWND sheet) {
    RECT client;
    getClientRect(sheet, &client);
    const LONG bottom = client.bottom - (getMenu(sheet) ? kMenuBarHeight : 0);
    return RECT{0, bottom - TabControl::kStripHeight, client.right, bottom};
}

RECT pageArea(HWND sheet) {
    RECT client;
    getClientRect(sheet, &client);
    // Takes the top of the strip as the bottom of the page, so pages and strip cannot overlap. The
    // menu bar must already be attached, or a page would be sized too tall.
    client.bottom = tabStripArea(sheet).top;
    return client;
}

HWND makePage(HWND sheet, SheetState& state, int index) {
    if (state.pages[static_cast<size_t>(index)]) {
        return state.pages[static_cast<size_t>(index)];
    }
    const PROPSHEETPAGE& page = state.header->pages[static_cast<size_t>(index)];
    RECT area = pageArea(sheet);
    // Works on a copy, so the stored template keeps its own style. Without WS_VISIBLE the page
    // stays hidden until it has been moved into place and showPage shows it.
    DialogTemplate child = state.templates[static_cast<size_t>(index)];
    child.style = (child.style & ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_VISIBLE)) | WS_CHILD | DS_CONTROL;
    child.x = child.y = 0;
    HWND made =
        createDialogIndirectParam(page.hInstance, child, sheet, page.pfnDlgProc, reinterpret_cast<LPARAM>(&page));
    if (made) {
        moveWindow(made, area.left, area.top, area.right - area.left, area.bottom - area.top, FALSE);
    }
    // A failed creation stores nullptr again, so the next request for this page tries once more.
    state.pages[static_cast<size_t>(index)] = made;
    return made;
}

bool showPage(HWND sheet, SheetState& state, int index) {
    // The new page is made before the old one is hidden. If that fails, the old page stays on
    // screen and state.current still names it.
    HWND page = makePage(sheet, state, index);
    if (!page) {
        return false;
    }
    if (state.current >= 0 && state.pages[static_cast<size_t>(state.current)] && state.current != index) {
        showWindow(state.pages[static_cast<size_t>(state.current)], SW_HIDE);
    }
    state.current = index;
    // Keeps the strip in step when the change did not come from a tap on a tab, as with
    // PSM_SETCURSEL or a refused apply.
    sendDlgItemMessage(sheet, kPropertySheetTabId, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    showWindow(page, SW_SHOW);
    tellPage(page, PSN_SETACTIVE);
    return true;
}

void apply(HWND sheet, SheetState& state) {
    HWND current = state.pages[static_cast<size_t>(state.current)];
    if (current && tellPage(current, PSN_KILLACTIVE)) {
        return;  // the page keeps the sheet open
    }
    // Pages never opened have no window and are skipped. The loop stops at the first refusal, but
    // earlier pages have applied by then: if pages 0 and 2 exist and page 2 refuses, page 0 has
    // already handled PSN_APPLY.
    for (size_t i = 0; i < state.pages.size(); ++i) {
        if (!state.pages[i]) {
            continue;
        }
        LRESULT answer = tellPage(state.pages[i], PSN_APPLY, TRUE);
        if (answer == PSNRET_INVALID || answer == PSNRET_INVALID_NOCHANGEPAGE) {
            // PSNRET_INVALID brings the refusing page to the front, while
            // PSNRET_INVALID_NOCHANGEPAGE leaves the shown page alone. Both keep the sheet open.
            if (answer == PSNRET_INVALID) {
                showPage(sheet, state, static_cast<int>(i));
            }
            return;
        }
    }
    endDialog(sheet, kPropertySheetOk);
}

BOOL sheetProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    SheetState* state = stateOf(sheet);
    switch (message) {
    case WM_INITDIALOG: {
        // Stored before anything else, so messages sent to the sheet during the rest of the
        // set-up, for example by the callback, already find the state.
        setWindowLong(sheet, DWL_USER, lParam);
        state = reinterpret_cast<SheetState*>(lParam);
        HWND tab = getDlgItem(sheet, kPropertySheetTabId);
        for (size_t i = 0; i < state->header->pages.size(); ++i) {
            const PROPSHEETPAGE& page = state->header->pages[i];
            std::u16string title = page.pszTitle ? page.pszTitle : state->templates[i].caption;
            TCITEM item;
            item.mask = TCIF_TEXT;
            item.pszText = title.data();
            // Inserting at i makes the tab index equal the page index, which TCN_SELCHANGE relies
            // on when it passes the selected tab to showPage.
            sendMessage(tab, TCM_INSERTITEM, i, reinterpret_cast<LPARAM>(&item));
        }
        if (state->header->pfnCallback) {
            state->header->pfnCallback(sheet, PSCB_INITIALIZED, 0);
        }
        // Placed once the callback has given the sheet its menu bar, if any.
        const RECT strip = tabStripArea(sheet);
        moveWindow(tab, strip.left, strip.top, strip.right - strip.left, strip.bottom - strip.top, FALSE);
        // A start page past the end falls back to the first page: with 3 pages, nStartPage 3 gives
        // 0.
        UINT start = state->header->nStartPage < state->pages.size() ? state->header->nStartPage : 0;
        showPage(sheet, *state, static_cast<int>(start));
        return FALSE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!state || !header || header->idFrom != static_cast<UINT_PTR>(kPropertySheetTabId)) {
            return FALSE;
        }
        if (header->code == TCN_SELCHANGING) {
            HWND current = state->pages[static_cast<size_t>(state->current)];
            // TRUE in DWL_MSGRESULT refuses the tab change. The procedure itself returns TRUE so
            // that this stored result is used.
            setWindowLong(sheet, DWL_MSGRESULT, current && tellPage(current, PSN_KILLACTIVE) ? TRUE : FALSE);
            return TRUE;
        }
        if (header->code == TCN_SELCHANGE) {
            int chosen = static_cast<int>(sendMessage(header->hwndFrom, TCM_GETCURSEL, 0, 0));
            showPage(sheet, *state, chosen);
            return TRUE;
        }
        return FALSE;
    }
    case WM_COMMAND:
        if (!state) {
            return FALSE;
        }
        if (LOWORD(wParam) == IDOK) {
            apply(sheet, *state);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            // Each page that was made hears of the cancel, not just the one shown, since any of
            // them may hold edits to drop.
            for (HWND page : state->pages) {
                if (page) {
                    tellPage(page, PSN_RESET);
                }
            }
            endDialog(sheet, 0);
            return TRUE;
        }
        if (state->current >= 0 && state->pages[static_cast<size_t>(state->current)]) {
            sendMessage(state->pages[static_cast<size_t>(state->current)], WM_COMMAND, wParam, lParam);
            return TRUE;
        }
        return FALSE;
    case PSM_SETCURSEL:
        // An index past the last page is ignored, and the answer is TRUE either way.
        if (state && wParam < state->pages.size()) {
            showPage(sheet, *state, static_cast<int>(wParam));
        }
        return TRUE;
    case PSM_GETCURRENTPAGEHWND:
        setWindowLong(sheet, DWL_MSGRESULT,
                      state && state->current >= 0
                          ? reinterpret_cast<LONG_PTR>(state->pages[static_cast<size_t>(state->current)])
                          : 0);
        return TRUE;
    case PSM_CHANGED:
    // Nothing is recorded here, because apply asks each page that was made whether or not it
    // reported a change.
    case PSM_UNCHANGED: return TRUE;
    default: return FALSE;
    }
}

}  // namespace

INT_PTR propertySheet(const PROPSHEETHEADER& header) {
    if (header.pages.empty()) {
        return -1;
    }
    SheetState state;
    state.header = &header;
    state.pages.assign(header.pages.size(), nullptr);
    for (const auto& page : header.pages) {
        const DialogTemplate* found = page.pResource;
        if (!found) {
            const ResourceModule* module = ResourceModule::fromInstance(page.hInstance);
            found = module ? module->dialog(static_cast<UINT>(page.templateId)) : nullptr;
        }
        // One page without a template fails the whole sheet, before any window has been made.
        if (!found) {
            return -1;
        }
        // One template is added per page, in page order, so templates[i] belongs to
        // header.pages[i].
        state.templates.push_back(*found);
    }
    DialogTemplate sheetTemplate;
    sheetTemplate.caption = header.pszCaption ? header.pszCaption : u"";
    sheetTemplate.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    sheetTemplate.exStyle = WS_EX_CAPTIONOKBTN;
    // Full screen (the work area); the tab strip is placed at its bottom, or
    // above the menu bar the callback gives the sheet, when the sheet starts.
    DialogItemTemplate tabs;
    tabs.className = WC_TABCONTROL;
    tabs.id = kPropertySheetTabId;
    tabs.style = TCS_BOTTOM | WS_TABSTOP;
    sheetTemplate.items.push_back(tabs);
    INT_PTR result = dialogBoxIndirectParam(header.hInstance, sheetTemplate, header.hwndParent, sheetProc,
                                            reinterpret_cast<LPARAM>(&state));
    return result < 0 ? -1 : result;
}

}  // namespace plat::ui
