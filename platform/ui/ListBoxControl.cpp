/*
 * Runs a list box as a set of message handlers over one ItemList. The handle method looks a
 * message up in a table and calls its handler, which works on items_, current_ and top_; onPaint
 * draws from that same state. current_ has two meanings: with single selection it is the selected
 * item, with multiple selection it is the caret, and the selection then lives in the selected mark
 * of the items. Only selectByUser notifies the parent, so selections set by the LB_ messages are
 * silent.
 */
#include "platform/ui/ListBoxControl.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/ControlPainter.h"
#include "platform/ui/MessageTable.h"
#include "platform/ui/UserSelect.h"

namespace plat::ui {

// The sort order is fixed here: a later change of LBS_SORT in the window style has no effect,
// unlike the selection style and LBS_NOTIFY, which are read from the window at each use.
ListBoxControl::ListBoxControl(HWND window, const CREATESTRUCT& create)
    : window_(window), items_((create.style & LBS_SORT) != 0) {}

bool ListBoxControl::multiple() const {
    return getWindowLong(window_, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
}

// The index must already be valid, since at() does not check it; both callers test it first. With
// multiple selection this toggles the one item and leaves current_ alone. With single selection it
// moves current_, and LBN_SELCHANGE goes out even when the same item is picked again.
void ListBoxControl::selectByUser(int index) {
    if (multiple()) {
        items_.at(index).selected = !items_.at(index).selected;
    } else {
        current_ = index;
    }
    invalidateRect(window_, nullptr, TRUE);
    if (getWindowLong(window_, GWL_STYLE) & LBS_NOTIFY) {
        notifyParent(window_, LBN_SELCHANGE);
    }
}

// The message carries no buffer size, so the caller must provide room for the text and its closing
// zero: "abc" needs 4 char16_t. A null buffer just yields the length, which does not count the
// zero.
LRESULT ListBoxControl::copyText(int index, LPARAM buffer) const {
    if (!items_.valid(index)) {
        return LB_ERR;
    }
    const auto& text = items_.at(index).text;
    if (auto* out = reinterpret_cast<char16_t*>(buffer)) {
        std::copy(text.begin(), text.end(), out);
        out[text.size()] = 0;
    }
    return static_cast<LRESULT>(text.size());
}

LRESULT ListBoxControl::added(int at) {
    if (at < 0) {
        return LB_ERR;
    }
    // An item placed at or before the current one pushes it down: with current_ 2, an insert at 1
    // makes it 3. No selection (-1) is below any accepted `at` and stays.
    if (current_ >= at) {
        ++current_;
    }
    invalidateRect(window_, nullptr, TRUE);
    return at;
}

// Only a single-selection list moves its selection here, and without LBN_SELCHANGE; a
// multiple-selection list just gets the index back. A failed search keeps the old selection.
LRESULT ListBoxControl::find(int start, LPARAM text, bool exact, bool selectFound) {
    int found = exact ? items_.findExact(start, textParam(text)) : items_.findPrefix(start, textParam(text));
    if (found >= 0 && selectFound && !multiple()) {
        current_ = found;
        invalidateRect(window_, nullptr, TRUE);
    }
    return found >= 0 ? found : LB_ERR;
}

LRESULT ListBoxControl::onAddString(WPARAM, LPARAM lParam) { return added(items_.add(textParam(lParam))); }

LRESULT ListBoxControl::onInsertString(WPARAM wParam, LPARAM lParam) {
    return added(items_.insert(indexParam(wParam), textParam(lParam)));
}

LRESULT ListBoxControl::onDeleteString(WPARAM wParam, LPARAM) {
    int index = indexParam(wParam);
    if (!items_.remove(index)) {
        return LB_ERR;
    }
    // Deleting the current item leaves none. When an earlier one goes, current_ follows its item:
    // 4 becomes 3 after item 1 is deleted.
    if (current_ == index) {
        current_ = -1;
    } else if (current_ > index) {
        --current_;
    }
    invalidateRect(window_, nullptr, TRUE);
    return items_.count();
}

LRESULT ListBoxControl::onResetContent(WPARAM, LPARAM) {
    items_.clear();
    current_ = -1;
    top_ = 0;
    invalidateRect(window_, nullptr, TRUE);
    return 0;
}

LRESULT ListBoxControl::onGetCount(WPARAM, LPARAM) { return items_.count(); }

LRESULT ListBoxControl::onGetText(WPARAM wParam, LPARAM lParam) { return copyText(indexParam(wParam), lParam); }

LRESULT ListBoxControl::onGetTextLength(WPARAM wParam, LPARAM) {
    int index = indexParam(wParam);
    return items_.valid(index) ? static_cast<LRESULT>(items_.at(index).text.size()) : LB_ERR;
}

LRESULT ListBoxControl::onGetItemData(WPARAM wParam, LPARAM) {
    int index = indexParam(wParam);
    return items_.valid(index) ? static_cast<LRESULT>(items_.at(index).data) : LB_ERR;
}

LRESULT ListBoxControl::onSetItemData(WPARAM wParam, LPARAM lParam) {
    int index = indexParam(wParam);
    if (!items_.valid(index)) {
        return LB_ERR;
    }
    items_.at(index).data = static_cast<uintptr_t>(lParam);
    return TRUE;
}

LRESULT ListBoxControl::onSetCurrentSelection(WPARAM wParam, LPARAM) {
    int index = indexParam(wParam);
    if (multiple()) {
        return LB_ERR;
    }
    // An invalid index such as -1 clears the selection and still returns LB_ERR, so the result
    // alone does not tell a wanted clearing from a wrong index.
    current_ = items_.valid(index) ? index : -1;
    invalidateRect(window_, nullptr, TRUE);
    return items_.valid(index) ? index : LB_ERR;
}

LRESULT ListBoxControl::onGetCurrentSelection(WPARAM, LPARAM) {
    // With multiple selection this is the caret item, selected or not.
    return multiple() ? current_ : (items_.valid(current_) ? current_ : LB_ERR);
}

LRESULT ListBoxControl::onSetSelected(WPARAM wParam, LPARAM lParam) {
    if (!multiple()) {
        return LB_ERR;
    }
    // The parameters are the other way round here: wParam is the on/off flag and lParam the index,
    // with -1 for all items. Setting all leaves the caret where it is.
    int which = static_cast<int>(lParam);
    if (which == -1) {
        for (int i = 0; i < items_.count(); ++i) {
            items_.at(i).selected = wParam != 0;
        }
    } else if (items_.valid(which)) {
        items_.at(which).selected = wParam != 0;
        current_ = which;
    } else {
        return LB_ERR;
    }
    invalidateRect(window_, nullptr, TRUE);
    return 0;
}

LRESULT ListBoxControl::onGetSelected(WPARAM wParam, LPARAM) {
    int index = indexParam(wParam);
    if (!items_.valid(index)) {
        return LB_ERR;
    }
    return multiple() ? (items_.at(index).selected ? 1 : 0) : (index == current_ ? 1 : 0);
}

LRESULT ListBoxControl::onGetSelectedCount(WPARAM, LPARAM) {
    if (!multiple()) {
        return LB_ERR;
    }
    int selected = 0;
    for (int i = 0; i < items_.count(); ++i) {
        selected += items_.at(i).selected ? 1 : 0;
    }
    return selected;
}

LRESULT ListBoxControl::onGetSelectedItems(WPARAM wParam, LPARAM lParam) {
    if (!multiple()) {
        return LB_ERR;
    }
    const int capacity = indexParam(wParam);
    auto* out = reinterpret_cast<int*>(lParam);
    int written = 0;
    // Indices come out in ascending order and stop at the capacity: with items 1, 4 and 6 selected
    // and room for 2, the result is 1 and 4. With a null buffer they are only counted, still up to
    // that capacity.
    for (int i = 0; i < items_.count() && written < capacity; ++i) {
        if (items_.at(i).selected) {
            if (out) {
                out[written] = i;
            }
            ++written;
        }
    }
    return written;
}

LRESULT ListBoxControl::onFindString(WPARAM wParam, LPARAM lParam) {
    return find(indexParam(wParam), lParam, false, false);
}

LRESULT ListBoxControl::onFindStringExact(WPARAM wParam, LPARAM lParam) {
    return find(indexParam(wParam), lParam, true, false);
}

LRESULT ListBoxControl::onSelectString(WPARAM wParam, LPARAM lParam) {
    return find(indexParam(wParam), lParam, false, true);
}

LRESULT ListBoxControl::onSetTopIndex(WPARAM wParam, LPARAM) {
    int index = indexParam(wParam);
    // Index 0 is accepted for an empty list, where no index is valid, so the view can be put back
    // to the top at any time.
    if (!items_.valid(index) && !(index == 0 && items_.count() == 0)) {
        return LB_ERR;
    }
    top_ = index;
    invalidateRect(window_, nullptr, TRUE);
    return 0;
}

LRESULT ListBoxControl::onGetTopIndex(WPARAM, LPARAM) { return top_; }

LRESULT ListBoxControl::onSetCaretIndex(WPARAM wParam, LPARAM) {
    int index = indexParam(wParam);
    if (!items_.valid(index)) {
        return LB_ERR;
    }
    // With single selection current_ is the selection, so a caret move must not touch it; the call
    // still returns 0.
    if (multiple()) {
        current_ = index;
    }
    return 0;
}

LRESULT ListBoxControl::onGetCaretIndex(WPARAM, LPARAM) { return current_ < 0 ? 0 : current_; }

LRESULT ListBoxControl::onGetItemHeight(WPARAM, LPARAM) { return itemHeight_; }

LRESULT ListBoxControl::onSetItemHeight(WPARAM, LPARAM lParam) {
    // The height must stay at least 1, because onStylusDown divides by it.
    itemHeight_ = std::max(1, static_cast<int>(LOWORD(static_cast<uintptr_t>(lParam))));
    return 0;
}

LRESULT ListBoxControl::onGetItemRect(WPARAM wParam, LPARAM lParam) {
    int index = indexParam(wParam);
    auto* r = reinterpret_cast<RECT*>(lParam);
    if (!items_.valid(index) || !r) {
        return LB_ERR;
    }
    // Rows are counted from top_: with top_ 3 and height 16, item 5 spans 32 to 48, and items
    // before top_ get negative coordinates.
    RECT client;
    getClientRect(window_, &client);
    *r = RECT{0, (index - top_) * itemHeight_, client.right, (index - top_ + 1) * itemHeight_};
    return 0;
}

LRESULT ListBoxControl::onUserSelect(WPARAM wParam, LPARAM) {
    int index = indexParam(wParam);
    if (!items_.valid(index)) {
        return FALSE;
    }
    selectByUser(index);
    return TRUE;
}

LRESULT ListBoxControl::onStylusDown(WPARAM, LPARAM lParam) {
    setFocus(window_);
    // With top_ 3 and height 16, a tap at y 40 gives 3 + 2 = item 5. A tap below the last item
    // takes the focus but selects nothing.
    int hit = top_ + GET_Y_LPARAM(lParam) / itemHeight_;
    if (items_.valid(hit)) {
        selectByUser(hit);
    }
    return 0;
}

LRESULT ListBoxControl::onGetDialogCode(WPARAM, LPARAM) { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

LRESULT ListBoxControl::onPaint(WPARAM, LPARAM) {
    ControlPainter::paint(window_, [this](HDC dc, const RECT& client) {
        dc->fillRect(client, gdi::kWhite);
        std::vector<std::u16string> texts;
        std::vector<bool> selected;
        for (int i = 0; i < items_.count(); ++i) {
            texts.push_back(items_.at(i).text);
            selected.push_back(multiple() ? items_.at(i).selected : i == current_);
        }
        ControlPainter::rows(dc, client, texts, selected, top_, itemHeight_);
        if (getWindowLong(window_, GWL_STYLE) & WS_BORDER) {
            ControlPainter::frame(dc, client);
        }
    });
    return 0;
}

LRESULT ListBoxControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // The handlers share one signature so that they fit the table; a new message needs a row here,
    // or it goes to defWindowProc.
    static constexpr auto kHandlers = messageTable<ListBoxControl>({
        {LB_ADDSTRING, &ListBoxControl::onAddString},
        {LB_INSERTSTRING, &ListBoxControl::onInsertString},
        {LB_DELETESTRING, &ListBoxControl::onDeleteString},
        {LB_RESETCONTENT, &ListBoxControl::onResetContent},
        {LB_GETCOUNT, &ListBoxControl::onGetCount},
        {LB_GETTEXT, &ListBoxControl::onGetText},
        {LB_GETTEXTLEN, &ListBoxControl::onGetTextLength},
        {LB_GETITEMDATA, &ListBoxControl::onGetItemData},
        {LB_SETITEMDATA, &ListBoxControl::onSetItemData},
        {LB_SETCURSEL, &ListBoxControl::onSetCurrentSelection},
        {LB_GETCURSEL, &ListBoxControl::onGetCurrentSelection},
        {LB_SETSEL, &ListBoxControl::onSetSelected},
        {LB_GETSEL, &ListBoxControl::onGetSelected},
        {LB_GETSELCOUNT, &ListBoxControl::onGetSelectedCount},
        {LB_GETSELITEMS, &ListBoxControl::onGetSelectedItems},
        {LB_FINDSTRING, &ListBoxControl::onFindString},
        {LB_FINDSTRINGEXACT, &ListBoxControl::onFindStringExact},
        {LB_SELECTSTRING, &ListBoxControl::onSelectString},
        {LB_SETTOPINDEX, &ListBoxControl::onSetTopIndex},
        {LB_GETTOPINDEX, &ListBoxControl::onGetTopIndex},
        {LB_SETCARETINDEX, &ListBoxControl::onSetCaretIndex},
        {LB_GETCARETINDEX, &ListBoxControl::onGetCaretIndex},
        {LB_GETITEMHEIGHT, &ListBoxControl::onGetItemHeight},
        {LB_SETITEMHEIGHT, &ListBoxControl::onSetItemHeight},
        {LB_GETITEMRECT, &ListBoxControl::onGetItemRect},
        {kUserSelectMessage, &ListBoxControl::onUserSelect},
        {WM_LBUTTONDOWN, &ListBoxControl::onStylusDown},
        {WM_GETDLGCODE, &ListBoxControl::onGetDialogCode},
        {WM_PAINT, &ListBoxControl::onPaint},
    });
    if (auto handler = findMessageHandler(kHandlers, message)) {
        return (this->*handler)(wParam, lParam);
    }
    return defWindowProc(window_, message, wParam, lParam);
}

}  // namespace plat::ui
