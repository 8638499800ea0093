// The "Access" page: which settings areas each level may open.

#include "admin/AccessListModel.h"
#include "admin/AdminIds.h"
#include "admin/AdminPages.h"
#include "admin/PageState.h"
#include "admin/PageSupport.h"
#include "core/connection/dialogs/NetworkSettingsExports.h"
#include "platform/ui/ControlMessages.h"

namespace admin {

namespace {

using namespace plat::ui;

constexpr char16_t kAreasColumn[] = u"Access Areas";

// The model works on the sheet's own access list by reference, so a tick flipped here is at once
// in what the sheet saves and nothing has to be copied back. The sheet context must outlive this
// state.
struct AccessPageState {
    explicit AccessPageState(AdminSheetContext& context) : sheet(context), model(context.lists.access) {}
    AdminSheetContext& sheet;
    AccessListModel model;
    PageTop top;
    OwnedImageList checks{IDI_LEVEL_OFF, IDI_LEVEL_ON};
};

HWND areaList(HWND page) { return getDlgItem(page, IDC_ACCESS_LIST); }

// Each row carries its record's index as row data, which onListTapped later hands to toggle.
// Picture 1 is the ticked box because checks names IDI_LEVEL_OFF first.
void fill(HWND page, const AccessPageState& state) {
    HWND list = areaList(page);
    sendMessage(list, LVM_DELETEALLITEMS, 0, 0);
    const auto rows = state.model.rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        insertListRow(list, static_cast<int>(i), rows[i].name, rows[i].enabled ? 1 : 0,
                      static_cast<LPARAM>(rows[i].record));
    }
}

void open(HWND page, AccessPageState& state) {
    state.top.attach(page);
    setUpCheckList(areaList(page), state.checks, kAreasColumn);
    // The level has to reach the model before fill, since rows() tests the bit of the model's
    // current level.
    state.model.setLevel(state.top.level(page));
    fill(page, state);
    enableWindow(getDlgItem(page, IDC_SETTINGS), FALSE);
}

// A tap anywhere on a row updates the Settings button, but only a tap on its picture flips the
// level bit. Row 3 opens dialog 2, while row 2 has no dialog and turns the button off.
void onListTapped(HWND page, AccessPageState& state, const NMLISTVIEW& tap) {
    HWND list = areaList(page);
    const int row = markedListRow(list);
    if (row < 0) {
        return;
    }
    const bool hasSettings = AccessListModel::settingsDialogFor(static_cast<size_t>(row)).has_value();
    enableWindow(getDlgItem(page, IDC_SETTINGS), hasSettings ? TRUE : FALSE);
    if (!tapOnRowImage(list, row, tap.ptAction)) {
        return;
    }
    const bool enabled = state.model.toggle(static_cast<size_t>(listRowData(list, row)));
    setListRowImage(list, row, enabled ? 1 : 0);
}

void onSettings(HWND page) {
    const int row = markedListRow(areaList(page));
    if (row < 0) {
        return;
    }
    // Looks the dialog up again instead of relying on the button's state, so DoDialog gets an
    // index only for a row that has one.
    if (auto dialog = AccessListModel::settingsDialogFor(static_cast<size_t>(row))) {
        DoDialog(*dialog);
    }
}

}  // namespace

BOOL AccessPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    AccessPageState* state = pageState<AccessPageState>(page);
    // Runs before the switch: a message answered here goes no further, and what follows must still
    // cope with a null state.
    if (auto answer = answerPageLife(page, message, lParam, kAccessPage, state, open)) {
        return *answer;
    }
    switch (message) {
    case kRefillPageMessage:
        if (state) {
            fill(page, *state);
        }
        return TRUE;
    case WM_COMMAND:
        if (!state) {
            return FALSE;
        }
        switch (LOWORD(wParam)) {
        case IDC_LEVEL:
            // A new level changes only which bit the ticks show, so the same records are listed
            // again.
            if (HIWORD(wParam) == CBN_SELCHANGE) {
                state->model.setLevel(state->top.level(page));
                fill(page, *state);
            }
            return TRUE;
        case IDC_SETTINGS: onSettings(page); return TRUE;
        case IDCANCEL: cancelSheet(page); return TRUE;
        default: return FALSE;
        }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The sender and code are checked before the cast, because lParam points to an NMLISTVIEW
        // only for certain notices.
        if (state && header && header->idFrom == static_cast<UINT_PTR>(IDC_ACCESS_LIST) && header->code == NM_CLICK) {
            onListTapped(page, *state, *reinterpret_cast<const NMLISTVIEW*>(lParam));
            return TRUE;
        }
        return answerSheetNotice(page, lParam);
    }
    default: return FALSE;
    }
}

}  // namespace admin
