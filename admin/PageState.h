#pragma once
// The life of a page's state: made at WM_INITDIALOG from the sheet's context
// (registering the page window there), kept in the page's DWL_USER word and
// freed at WM_DESTROY. Also the handlers every page shares: PSN_APPLY (the
// sheet saves the lists once it closes with OK) and its Cancel button.

#include <optional>

#include "admin/AdminSheetContext.h"
#include "admin/PageSupport.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowMessages.h"

namespace admin {

template <class State>
State* pageState(HWND page) {
    return reinterpret_cast<State*>(plat::ui::getWindowLong(page, plat::ui::DWL_USER));
}

template <class State>
State* makePageState(HWND page, LPARAM initParam, AdminPage which) {
    const auto* sheetPage = reinterpret_cast<const plat::ui::PROPSHEETPAGE*>(initParam);
    auto* context = reinterpret_cast<AdminSheetContext*>(sheetPage->lParam);
    context->pages[static_cast<size_t>(which)] = page;
    auto* state = new State(*context);
    plat::ui::setWindowLong(page, plat::ui::DWL_USER, reinterpret_cast<LONG_PTR>(state));
    return state;
}

template <class State>
void freePageState(HWND page, State* state, AdminPage which) {
    plat::ui::setWindowLong(page, plat::ui::DWL_USER, 0);
    if (state) {
        state->sheet.pages[static_cast<size_t>(which)] = nullptr;
    }
    delete state;
}

// The messages every page answers alike: WM_INITDIALOG makes the page's state
// and hands it to `open`, WM_PAINT paints the page's background, WM_DESTROY
// frees the state. The answer to one of those; nullopt for any other message,
// which the page handles itself.
template <class State, class Open>
std::optional<BOOL> answerPageLife(HWND page, UINT message, LPARAM lParam, AdminPage which, State* state, Open open) {
    switch (message) {
    case WM_INITDIALOG: open(page, *makePageState<State>(page, lParam, which)); return TRUE;
    case WM_PAINT: paintPageBackground(page); return TRUE;
    case WM_DESTROY: freePageState(page, state, which); return FALSE;
    default: return std::nullopt;
    }
}

// Answers the sheet's notifications a page does not act on itself; TRUE when handled.
BOOL answerSheetNotice(HWND page, LPARAM lParam);
// The page's own Cancel button ends the sheet as the caption's would.
void cancelSheet(HWND page);

}  // namespace admin
