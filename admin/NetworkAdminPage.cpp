// The "Networks" page: the country, provider and protocol combinations each
// level may not use, and whether it may roam.

#include "admin/AdminIds.h"
#include "admin/AdminPages.h"
#include "admin/PageState.h"
#include "admin/PageSupport.h"
#include "admin/RestrictionListModel.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/MessageBox.h"

namespace admin {

namespace {

using namespace plat::ui;

constexpr const char16_t* kColumns[] = {u"Country", u"Network", u"Protocol"};
// Keeps the columns together narrower than the list.
constexpr int kColumnMargin = 5;

// The model edits the restrictions in the sheet's lists directly, while its country and provider
// names are read from the database once, when this state is made.
struct NetworkPageState {
    explicit NetworkPageState(AdminSheetContext& context)
        : sheet(context),
          model(context.lists, RestrictionListModel::storedCountries(), RestrictionListModel::storedProviders()) {}
    AdminSheetContext& sheet;
    RestrictionListModel model;
    PageTop top;
};

HWND restrictionList(HWND page) { return getDlgItem(page, IDC_DISABLED_LIST); }

void addChoice(HWND combo, const NamedId& choice) {
    // The id is attached at the index the combo box returns, which stays right even if the box
    // places the item elsewhere than at the end.
    const LRESULT at = sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.name.c_str()));
    sendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(choice.id));
}

void fillChoices(HWND page, int comboId, const std::vector<NamedId>& choices) {
    HWND combo = getDlgItem(page, comboId);
    sendMessage(combo, CB_RESETCONTENT, 0, 0);
    for (const NamedId& choice : choices) {
        addChoice(combo, choice);
    }
    // The entry for all is added after the real choices. With no choices it is the sole item, so
    // selecting index 0 still finds something to select.
    addChoice(combo, NamedId{kAllText, kAnyId, 0});
    sendMessage(combo, CB_SETCURSEL, 0, 0);
}

DWORD chosenId(HWND page, int comboId) {
    const LRESULT at = sendDlgItemMessage(page, comboId, CB_GETCURSEL, 0, 0);
    // Without a selection CB_GETCURSEL gives -1, which is taken as no limit on this field.
    return at < 0 ? kAnyId
                  : static_cast<DWORD>(sendDlgItemMessage(page, comboId, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// Selects the combo's item with that id; leaves it as it is when there is none.
void chooseId(HWND page, int comboId, DWORD id) {
    const LRESULT count = sendDlgItemMessage(page, comboId, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (static_cast<DWORD>(sendDlgItemMessage(page, comboId, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == id) {
            sendDlgItemMessage(page, comboId, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

void fillNetworks(HWND page, const NetworkPageState& state) {
    fillChoices(page, IDC_NETWORK, state.model.networksOf(chosenId(page, IDC_COUNTRY)));
}

void fill(HWND page, const NetworkPageState& state) {
    HWND list = restrictionList(page);
    sendMessage(list, LVM_DELETEALLITEMS, 0, 0);
    const auto rows = state.model.rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        // The row carries the record's index in the whole list, not its row number, because
        // records of the other level are left out. If records 0 and 2 belong to the shown level,
        // rows 0 and 1 carry 0 and 2.
        insertListRow(list, row, rows[i].country, 0, static_cast<LPARAM>(rows[i].record));
        setListRowText(list, row, 1, rows[i].network);
        setListRowText(list, row, 2, rows[i].protocol);
    }
    if (!rows.empty()) {
        // The model appends new records, so after an add the last row is the new restriction;
        // marking it also scrolls it into view.
        markListRow(list, static_cast<int>(rows.size()) - 1);
    }
    checkDlgButton(page, IDC_DISABLE_ROAMING, state.model.roamingDisabled() ? 1 : 0);
}

void open(HWND page, NetworkPageState& state) {
    state.top.attach(page);
    HWND list = restrictionList(page);
    // Integer division: a client width of 230 gives columns of 76, 76 and 71.
    const int third = listClientWidth(list) / 3;
    addListColumn(list, 0, kColumns[0], third);
    addListColumn(list, 1, kColumns[1], third);
    addListColumn(list, 2, kColumns[2], third - kColumnMargin);
    // The level must be set before fill(), which shows the rows and the roaming flag of that
    // level. The countries must come before the networks, which depend on the country selected.
    state.model.setLevel(state.top.level(page));
    fillChoices(page, IDC_COUNTRY, state.model.countries());
    fillNetworks(page, state);
    fillChoices(page, IDC_PROTOCOL, RestrictionListModel::protocols());
    fill(page, state);
}

RestrictionListModel::Choice chosen(HWND page) {
    return RestrictionListModel::Choice{chosenId(page, IDC_COUNTRY), chosenId(page, IDC_NETWORK),
                                        chosenId(page, IDC_PROTOCOL)};
}

// The record of the marked row; -1 (with message 5013) when none is marked.
long markedRecord(HWND page) {
    const int row = markedListRow(restrictionList(page));
    if (row < 0) {
        showAdminMessage(page, IDS_SELECT_DISABLED_ITEM, MB_OK);
        return -1;
    }
    return static_cast<long>(listRowData(restrictionList(page), row));
}

// A double tap shows the marked restriction in the combo boxes.
void pickMarked(HWND page, NetworkPageState& state) {
    const int row = markedListRow(restrictionList(page));
    if (row < 0) {
        return;
    }
    const auto choice = state.model.choiceOf(static_cast<size_t>(listRowData(restrictionList(page), row)));
    // Selecting by message sends no CBN_SELCHANGE, so the networks have to be refilled here by
    // hand. Doing so after the country and before the network matters: the wanted network is found
    // only in its own country's list.
    chooseId(page, IDC_COUNTRY, choice.country);
    fillNetworks(page, state);
    chooseId(page, IDC_NETWORK, choice.network);
    chooseId(page, IDC_PROTOCOL, choice.protocol);
}

BOOL onCommand(HWND page, NetworkPageState& state, WPARAM wParam) {
    switch (LOWORD(wParam)) {
    case IDC_LEVEL:
        // The box also sends notices for opening, closing and focus; only a new selection changes
        // what is shown.
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            state.model.setLevel(state.top.level(page));
            fill(page, state);
        }
        return TRUE;
    case IDC_COUNTRY:
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            fillNetworks(page, state);
        }
        return TRUE;
    case IDC_DISABLE_ROAMING:
        // Goes straight into the sheet's lists, for the shown level alone. Only the state 1 counts
        // as checked.
        state.model.setRoamingDisabled(isDlgButtonChecked(page, IDC_DISABLE_ROAMING) == 1);
        return TRUE;
    case IDC_ADD:
        // Equal records are not looked for, so adding the same choice twice gives two rows.
        state.model.add(chosen(page));
        fill(page, state);
        return TRUE;
    case IDC_MODIFY:
    case IDC_REMOVE: {
        const long record = markedRecord(page);
        // The user has already been told to mark a row, so the command counts as handled.
        if (record < 0) {
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_MODIFY) {
            state.model.replace(static_cast<size_t>(record), chosen(page));
        } else {
            state.model.remove(static_cast<size_t>(record));
        }
        // Needed after every change because rows hold record indexes. Removing record 1 turns
        // record 2 into record 1, and rows not rebuilt would then point at the wrong restriction.
        fill(page, state);
        return TRUE;
    }
    case IDCANCEL: cancelSheet(page); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

BOOL NetworkPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    NetworkPageState* state = pageState<NetworkPageState>(page);
    if (auto answer = answerPageLife(page, message, lParam, kNetworkPage, state, open)) {
        return *answer;
    }
    switch (message) {
    case kRefillPageMessage:
        // Sent by refillPages() after an import; the old rows' indexes no longer fit the newly
        // loaded lists.
        if (state) {
            fill(page, *state);
        }
        return TRUE;
    case WM_COMMAND: return state ? onCommand(page, *state, wParam) : FALSE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // Notices from the sheet arrive through this message too, so both the sender's id and the
        // code are checked; the rest go to the shared handler.
        if (state && header && header->idFrom == static_cast<UINT_PTR>(IDC_DISABLED_LIST) &&
            header->code == NM_DBLCLK) {
            pickMarked(page, *state);
            return TRUE;
        }
        return answerSheetNotice(page, lParam);
    }
    default: return FALSE;
    }
}

}  // namespace admin
