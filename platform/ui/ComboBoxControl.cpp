/*
 * Runs a combo box as three parts: items_ holds the entries, logic_ decides what keys and closing
 * do to the selection and the dropped state, and this class owns the windows and tells the parent.
 * Input goes to logic_, which answers with an Outcome; apply() turns that into creating or
 * destroying the list window, repainting and notifications. The text shown is kept apart in
 * editText_ and must be brought in line through select() whenever the selection changes. The
 * window itself is only as high as the closed box, except for a simple combo box; droppedHeight_
 * remembers the full height.
 */
#include "platform/ui/ComboBoxControl.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/ControlPainter.h"
#include "platform/ui/DropDownListWindow.h"
#include "platform/ui/MessageTable.h"
#include "platform/ui/UserSelect.h"

namespace plat::ui {

namespace {

// The dropped list's frame, top and bottom.
constexpr int kListFrame = 2 * kDropDownListFrame;

using Outcome = ComboBoxLogic::Outcome;

// A simple combo box shows its list always, under its edit.
bool isSimple(HWND window) { return (static_cast<DWORD>(getWindowLong(window, GWL_STYLE)) & 0x3) == CBS_SIMPLE; }

}  // namespace

// The height given at creation covers the box and its dropped list together, so it is kept before
// the window shrinks to the box.
ComboBoxControl::ComboBoxControl(HWND window, const CREATESTRUCT& create)
    : window_(window), items_((create.style & CBS_SORT) != 0), logic_(items_), droppedHeight_(create.cy) {}

bool ComboBoxControl::hasEdit() const {
    DWORD kind = static_cast<DWORD>(getWindowLong(window_, GWL_STYLE)) & 0x3;
    // The kind is a number in the low two bits, not a set of flags: CBS_DROPDOWNLIST is 3 and
    // would pass a bit test for both CBS_SIMPLE (1) and CBS_DROPDOWN (2).
    return kind == CBS_SIMPLE || kind == CBS_DROPDOWN;
}

// Changes the selection, the shown text and the picture together, without telling the parent;
// callers that act for the user send the notifications themselves.
void ComboBoxControl::select(int index) {
    logic_.setSelection(index);
    // Read back from logic_ instead of trusting index, so the text follows the selection that
    // really holds; a negative one empties it.
    int chosen = logic_.selection();
    editText_ = chosen >= 0 ? items_.at(chosen).text : std::u16string();
    invalidateRect(window_, nullptr, TRUE);
}

// The box grows and shrinks with the item height, pixel for pixel.
int ComboBoxControl::closedHeight() const { return itemHeight_ + (kComboClosedHeight - kComboRowHeight); }

int ComboBoxControl::listRows() const {
    RECT box;
    getWindowRect(window_, &box);
    int room = droppedHeight_ - (box.bottom - box.top) - kListFrame;
    // Whole rows only: a room of 95 with items 16 high gives 5 rows, or 3 when there are just 3
    // items. An empty list still gets one row, and the inner max keeps the upper bound of clamp
    // from falling below the lower one.
    return std::clamp(room / itemHeight_, 1, std::max(1, items_.count()));
}

// Gives the list's place in screen coordinates, as wide as the box. On a screen 320 high, a list
// of height 100 for a box from 290 to 310 would end at 410, so it goes above, from 190 to 290. A
// list of height 300 for a box from 50 to 70 fits on neither side and is placed at 20, over the
// box.
RECT ComboBoxControl::listPlace(int rows) const {
    RECT box;
    getWindowRect(window_, &box);
    int height = rows * itemHeight_ + kListFrame;
    int screenHeight = static_cast<int>(screenSize().cy);
    int top = box.bottom;
    if (top + height > screenHeight) {
        // Above the box where the screen ends below it; kept on the screen.
        top = box.top - height >= 0 ? box.top - height : std::max(0, screenHeight - height);
    }
    return RECT{box.left, top, box.right, top + height};
}

void ComboBoxControl::dropDown() {
    if (isSimple(window_)) {
        return;
    }
    apply(logic_.open(listRows()));
}

// Carries out what logic_ decided. The parent may destroy this combo box in any notification, so
// the window handle is copied first and checked before going on.
void ComboBoxControl::apply(const Outcome& outcome) {
    HWND self = window_;
    if (outcome.opened) {
        notifyParent(self, CBN_DROPDOWN);
        // While it handled CBN_DROPDOWN the parent may have destroyed the combo box, closed it
        // again or caused the list to be made already. isWindow is asked first, because the
        // members may be gone.
        if (!isWindow(self) || !logic_.dropped() || list_) {
            return;
        }
        // The parent may have filled the list as it dropped.
        logic_.showRows(listRows());
        list_ = createDropDownListWindow(self, listPlace(logic_.rows()), logic_, itemHeight_,
                                         [self](const Outcome& changed) {
                                             // The callback holds the window handle and not the
                                             // object, so a call that comes after the combo box
                                             // has gone finds no state and does nothing.
                                             if (auto* combo = windowStateAs<ComboBoxControl>(self)) {
                                                 combo->apply(changed);
                                             }
                                         });
        if (!list_) {
            logic_.close(ComboBoxLogic::Close::Quietly);
            // The parent has already had CBN_DROPDOWN, so a list that could not be made is still
            // answered with CBN_CLOSEUP.
            notifyParent(self, CBN_CLOSEUP);
        }
        return;
    }
    if (outcome.closed && list_) {
        HWND list = list_;
        // Cleared before the window is destroyed, so that messages arriving during the destruction
        // see no list and do not destroy it twice.
        list_ = nullptr;
        destroyWindow(list);
    }
    if (outcome.listMoved && list_) {
        invalidateRect(list_, nullptr, TRUE);
    }
    if (outcome.selectionChanged) {
        // Brings the text up to date before the parent is told, as it may read it in its handler.
        select(logic_.selection());
    }
    // The list is gone before the parent hears of the choice: what it does
    // next (a message box, another dialog) finds no list holding the stylus.
    if (outcome.end != Outcome::End::None) {
        // From here on only self and outcome are used, no members, since each notification may end
        // the object.
        notifyParent(self, outcome.end == Outcome::End::Chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
    }
    if (outcome.closed && isWindow(self)) {
        notifyParent(self, CBN_CLOSEUP);
    }
    if (outcome.selectionChanged && isWindow(self)) {
        notifyParent(self, CBN_SELCHANGE);
    }
}

// Takes a new window height as the height with the list dropped and shrinks the window to the box.
// With a closed height of 20, a resize to 120 stores 120 in droppedHeight_ and leaves the window
// 20 high.
void ComboBoxControl::keepClosedHeight(int width, int height) {
    if (sizing_ || isSimple(window_)) {
        return;
    }
    droppedHeight_ = height;
    int closed = std::min(height, closedHeight());
    if (closed != height) {
        // Setting the size brings another WM_SIZE; without this flag it would overwrite
        // droppedHeight_ with the closed height and leave the list no room.
        sizing_ = true;
        setWindowPos(window_, nullptr, 0, 0, width, closed, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        sizing_ = false;
    }
}

// Finishes an insertion that items_ has already made: logic_ learns the index so that it can
// adjust its own. The index goes back to the caller, who cannot foresee it in a sorted list.
LRESULT ComboBoxControl::added(int at) {
    if (at < 0) {
        return CB_ERR;
    }
    logic_.itemInserted(at);
    if (list_) {
        invalidateRect(list_, nullptr, TRUE);
    }
    return at;
}

// Shared by the three search messages. When nothing is found, the selection stays as it was.
LRESULT ComboBoxControl::find(int start, LPARAM text, bool exact, bool selectFound) {
    int found = exact ? items_.findExact(start, textParam(text)) : items_.findPrefix(start, textParam(text));
    if (found >= 0 && selectFound) {
        select(found);
    }
    return found >= 0 ? found : CB_ERR;
}

LRESULT ComboBoxControl::keyDown(UINT message, WPARAM wParam, LPARAM lParam) {
    UINT key = static_cast<UINT>(wParam);
    // Home and End move in an edit's text while its list is closed.
    bool editKey = hasEdit() && !logic_.dropped() && (key == VK_HOME || key == VK_END);
    bool handled = false;
    // A key kept from logic_ leaves handled false and so goes on to defWindowProc.
    Outcome outcome = editKey || isSimple(window_) ? Outcome() : logic_.key(key, message == WM_SYSKEYDOWN, &handled);
    if (!handled) {
        return defWindowProc(window_, message, wParam, lParam);
    }
    apply(outcome);
    return 0;
}

LRESULT ComboBoxControl::onAddString(WPARAM, LPARAM lParam) { return added(items_.add(textParam(lParam))); }

LRESULT ComboBoxControl::onInsertString(WPARAM wParam, LPARAM lParam) {
    return added(items_.insert(indexParam(wParam), textParam(lParam)));
}

LRESULT ComboBoxControl::onDeleteString(WPARAM wParam, LPARAM) {
    const int index = indexParam(wParam);
    if (!items_.remove(index)) {
        return CB_ERR;
    }
    // Read before logic_ hears of the removal, since its selection may change then; it tells
    // whether the shown text belonged to the removed item.
    int before = logic_.selection();
    logic_.itemRemoved(index);
    if (before == index) {
        select(-1);
    }
    if (list_) {
        invalidateRect(list_, nullptr, TRUE);
    }
    return items_.count();
}

LRESULT ComboBoxControl::onResetContent(WPARAM, LPARAM) {
    items_.clear();
    logic_.itemsCleared();
    select(-1);
    if (list_) {
        invalidateRect(list_, nullptr, TRUE);
    }
    return 0;
}

LRESULT ComboBoxControl::onGetCount(WPARAM, LPARAM) { return items_.count(); }

LRESULT ComboBoxControl::onGetItemText(WPARAM wParam, LPARAM lParam) {
    const int index = indexParam(wParam);
    if (!items_.valid(index)) {
        return CB_ERR;
    }
    const auto& text = items_.at(index).text;
    if (auto* out = reinterpret_cast<char16_t*>(lParam)) {
        // The message carries no buffer size: the caller provides room for CB_GETLBTEXTLEN
        // characters and the closing zero. With a null pointer only the length is returned.
        std::copy(text.begin(), text.end(), out);
        out[text.size()] = 0;
    }
    return static_cast<LRESULT>(text.size());
}

LRESULT ComboBoxControl::onGetItemTextLength(WPARAM wParam, LPARAM) {
    const int index = indexParam(wParam);
    return items_.valid(index) ? static_cast<LRESULT>(items_.at(index).text.size()) : CB_ERR;
}

LRESULT ComboBoxControl::onGetItemData(WPARAM wParam, LPARAM) {
    const int index = indexParam(wParam);
    return items_.valid(index) ? static_cast<LRESULT>(items_.at(index).data) : CB_ERR;
}

LRESULT ComboBoxControl::onSetItemData(WPARAM wParam, LPARAM lParam) {
    const int index = indexParam(wParam);
    if (!items_.valid(index)) {
        return CB_ERR;
    }
    items_.at(index).data = static_cast<uintptr_t>(lParam);
    return TRUE;
}

LRESULT ComboBoxControl::onSetCurrentSelection(WPARAM wParam, LPARAM) {
    const int index = indexParam(wParam);
    select(index);
    // Index -1 clears the selection and yields CB_ERR too, so that result does not always mean
    // that nothing changed.
    return items_.valid(index) ? index : CB_ERR;
}

LRESULT ComboBoxControl::onGetCurrentSelection(WPARAM, LPARAM) {
    return items_.valid(logic_.selection()) ? logic_.selection() : CB_ERR;
}

LRESULT ComboBoxControl::onFindString(WPARAM wParam, LPARAM lParam) {
    return find(indexParam(wParam), lParam, false, false);
}

LRESULT ComboBoxControl::onFindStringExact(WPARAM wParam, LPARAM lParam) {
    return find(indexParam(wParam), lParam, true, false);
}

LRESULT ComboBoxControl::onSelectString(WPARAM wParam, LPARAM lParam) {
    return find(indexParam(wParam), lParam, false, true);
}

LRESULT ComboBoxControl::onShowDropDown(WPARAM wParam, LPARAM) {
    if (wParam) {
        dropDown();
    } else {
        apply(logic_.close(ComboBoxLogic::Close::Quietly));
    }
    return TRUE;
}

LRESULT ComboBoxControl::onGetDroppedState(WPARAM, LPARAM) { return logic_.dropped() ? TRUE : FALSE; }

LRESULT ComboBoxControl::onGetDroppedControlRect(WPARAM, LPARAM lParam) {
    auto* out = reinterpret_cast<RECT*>(lParam);
    if (!out) {
        return CB_ERR;
    }
    getWindowRect(window_, out);
    // Reports box and list together even while the list is closed: a box at 50 with a
    // droppedHeight_ of 120 gives a bottom of 170.
    out->bottom = out->top + std::max<LONG>(droppedHeight_, out->bottom - out->top);
    return TRUE;
}

LRESULT ComboBoxControl::onGetItemHeight(WPARAM, LPARAM) { return itemHeight_; }

LRESULT ComboBoxControl::onSetItemHeight(WPARAM, LPARAM lParam) {
    // At least 1, because listRows() divides by it.
    itemHeight_ = std::max(1, static_cast<int>(lParam));
    return 0;
}

LRESULT ComboBoxControl::onLimitText(WPARAM wParam, LPARAM) {
    // Zero stands for the largest limit. Text already present is not cut; the limit applies to
    // later typing and WM_SETTEXT.
    limit_ = wParam == 0 ? 0x7FFFFFFE : wParam;
    return TRUE;
}

LRESULT ComboBoxControl::onSetText(WPARAM, LPARAM lParam) {
    if (!hasEdit()) {
        // A drop-down list shows only its items: the text selects one.
        int found = items_.findExact(-1, textParam(lParam));
        if (found < 0) {
            return CB_ERR;
        }
        select(found);
        return TRUE;
    }
    editText_ = textParam(lParam);
    if (editText_.size() > limit_) {
        editText_.resize(limit_);
    }
    // Text set from outside belongs to no item, even if it equals one, so the selection is
    // dropped.
    logic_.setSelection(-1);
    invalidateRect(window_, nullptr, TRUE);
    return TRUE;
}

LRESULT ComboBoxControl::onGetText(WPARAM wParam, LPARAM lParam) {
    return copyTextForGetText(editText_, wParam, lParam);
}

LRESULT ComboBoxControl::onGetTextLength(WPARAM, LPARAM) { return static_cast<LRESULT>(editText_.size()); }

LRESULT ComboBoxControl::onCharacter(WPARAM wParam, LPARAM) {
    char16_t c = static_cast<char16_t>(wParam);
    if (!hasEdit()) {
        if (c >= 0x20) {
            // Without an edit, a printable character goes to logic_, which may choose an item by
            // it.
            apply(logic_.character(c));
        }
        return 0;
    }
    if (c == VK_BACK) {
        if (!editText_.empty()) {
            editText_.pop_back();
        }
    } else if (c >= 0x20 && editText_.size() < limit_) {
        editText_.push_back(c);
    } else {
        // Other control characters, and characters beyond the limit, change nothing and so notify
        // nobody.
        return 0;
    }
    logic_.setSelection(-1);
    invalidateRect(window_, nullptr, TRUE);
    notifyParent(window_, CBN_EDITUPDATE);
    notifyParent(window_, CBN_EDITCHANGE);
    return 0;
}

LRESULT ComboBoxControl::onKeyDown(WPARAM wParam, LPARAM lParam) { return keyDown(WM_KEYDOWN, wParam, lParam); }

LRESULT ComboBoxControl::onSystemKeyDown(WPARAM wParam, LPARAM lParam) {
    return keyDown(WM_SYSKEYDOWN, wParam, lParam);
}

LRESULT ComboBoxControl::onUserSelect(WPARAM wParam, LPARAM) {
    const int index = indexParam(wParam);
    if (!items_.valid(index)) {
        return FALSE;
    }
    // The list is closed first. Unlike CB_SETCURSEL, this message then tells the parent, as if the
    // user had made the choice.
    apply(logic_.close(ComboBoxLogic::Close::Quietly));
    select(index);
    notifyParent(window_, CBN_SELCHANGE);
    notifyParent(window_, CBN_SELENDOK);
    return TRUE;
}

LRESULT ComboBoxControl::onStylusDown(WPARAM, LPARAM) {
    // Focus comes first, so that the list opens for a box that has it. A tap on the box while the
    // list is open cancels the choice.
    setFocus(window_);
    if (logic_.dropped()) {
        apply(logic_.close(ComboBoxLogic::Close::Cancel));
    } else {
        dropDown();
    }
    return 0;
}

LRESULT ComboBoxControl::onSetFocus(WPARAM, LPARAM) {
    notifyParent(window_, CBN_SETFOCUS);
    return 0;
}

LRESULT ComboBoxControl::onKillFocus(WPARAM, LPARAM) {
    // The list goes before the parent hears of the lost focus.
    apply(logic_.close(ComboBoxLogic::Close::Cancel));
    notifyParent(window_, CBN_KILLFOCUS);
    return 0;
}

LRESULT ComboBoxControl::onGetDialogCode(WPARAM, LPARAM) {
    // A dropped list takes Enter and Escape from the dialog.
    return DLGC_WANTARROWS | DLGC_WANTCHARS | (hasEdit() ? DLGC_HASSETSEL : 0) |
           (logic_.dropped() ? DLGC_WANTALLKEYS : 0);
}

LRESULT ComboBoxControl::onSize(WPARAM, LPARAM lParam) {
    keepClosedHeight(LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
    return 0;
}

LRESULT ComboBoxControl::onDestroy(WPARAM, LPARAM) {
    // The list is a window of its own, so it is taken down here with its combo box.
    if (list_ && isWindow(list_)) {
        destroyWindow(list_);
    }
    list_ = nullptr;
    return 0;
}

LRESULT ComboBoxControl::onPaint(WPARAM, LPARAM) {
    ControlPainter::paint(window_, [this](HDC dc, const RECT& client) {
        // A simple combo box keeps its full height, so the drawing is limited to the box at the
        // top.
        RECT box{0, 0, client.right, std::min<LONG>(client.bottom, closedHeight())};
        ControlPainter::dropDown(dc, window_, box, editText_);
    });
    return 0;
}

LRESULT ComboBoxControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // The table is built at compile time. A new message needs a row here as well as its handler;
    // whatever has no row goes to defWindowProc.
    static constexpr auto kHandlers = messageTable<ComboBoxControl>({
        {CB_ADDSTRING, &ComboBoxControl::onAddString},
        {CB_INSERTSTRING, &ComboBoxControl::onInsertString},
        {CB_DELETESTRING, &ComboBoxControl::onDeleteString},
        {CB_RESETCONTENT, &ComboBoxControl::onResetContent},
        {CB_GETCOUNT, &ComboBoxControl::onGetCount},
        {CB_GETLBTEXT, &ComboBoxControl::onGetItemText},
        {CB_GETLBTEXTLEN, &ComboBoxControl::onGetItemTextLength},
        {CB_GETITEMDATA, &ComboBoxControl::onGetItemData},
        {CB_SETITEMDATA, &ComboBoxControl::onSetItemData},
        {CB_SETCURSEL, &ComboBoxControl::onSetCurrentSelection},
        {CB_GETCURSEL, &ComboBoxControl::onGetCurrentSelection},
        {CB_FINDSTRING, &ComboBoxControl::onFindString},
        {CB_FINDSTRINGEXACT, &ComboBoxControl::onFindStringExact},
        {CB_SELECTSTRING, &ComboBoxControl::onSelectString},
        {CB_SHOWDROPDOWN, &ComboBoxControl::onShowDropDown},
        {CB_GETDROPPEDSTATE, &ComboBoxControl::onGetDroppedState},
        {CB_GETDROPPEDCONTROLRECT, &ComboBoxControl::onGetDroppedControlRect},
        {CB_GETITEMHEIGHT, &ComboBoxControl::onGetItemHeight},
        {CB_SETITEMHEIGHT, &ComboBoxControl::onSetItemHeight},
        {CB_LIMITTEXT, &ComboBoxControl::onLimitText},
        {WM_SETTEXT, &ComboBoxControl::onSetText},
        {WM_GETTEXT, &ComboBoxControl::onGetText},
        {WM_GETTEXTLENGTH, &ComboBoxControl::onGetTextLength},
        {WM_CHAR, &ComboBoxControl::onCharacter},
        {WM_KEYDOWN, &ComboBoxControl::onKeyDown},
        {WM_SYSKEYDOWN, &ComboBoxControl::onSystemKeyDown},
        {kUserSelectMessage, &ComboBoxControl::onUserSelect},
        {WM_LBUTTONDOWN, &ComboBoxControl::onStylusDown},
        {WM_SETFOCUS, &ComboBoxControl::onSetFocus},
        {WM_KILLFOCUS, &ComboBoxControl::onKillFocus},
        {WM_GETDLGCODE, &ComboBoxControl::onGetDialogCode},
        {WM_SIZE, &ComboBoxControl::onSize},
        {WM_DESTROY, &ComboBoxControl::onDestroy},
        {WM_PAINT, &ComboBoxControl::onPaint},
    });
    if (auto handler = findMessageHandler(kHandlers, message)) {
        return (this->*handler)(wParam, lParam);
    }
    return defWindowProc(window_, message, wParam, lParam);
}

}  // namespace plat::ui
