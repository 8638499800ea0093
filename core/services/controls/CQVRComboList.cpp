/*
 * Runs a standard list box as a combo's drop-down by replacing its window procedure and keeping
 * the selection and scroll state in a ComboBoxLogic. The window is made first, without a size;
 * show() then copies its items into the logic, and until that has happened scroll and key messages
 * go straight to the standard procedure. Scrolling, keys and typed characters change the logic,
 * and showLogic() carries the result back to the list box and its scroll bar. A tap goes the other
 * way: the list box handles it first and the owner is then told to close.
 */
#include "core/services/controls/CQVRComboList.h"

#include <algorithm>

#include "core/services/controls/CQVRCombo.h"
#include "core/services/controls/ControlWindows.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/ListBoxControl.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

namespace {

LRESULT callListBox(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return callStandardClass(u"LISTBOX", window, message, wParam, lParam);
}

}  // namespace

CQVRComboList::~CQVRComboList() { destroyWindow(); }

bool CQVRComboList::create(HWND ownerWindow, HINSTANCE instance) {
    // The list is a top-level window owned by the combo's parent; its id is set
    // as a window long, the menu parameter of a top-level window being a menu.
    window_ = createWindow(0, u"LISTBOX", u"", kStyle, 0, 0, 0, 0, ownerWindow, nullptr, instance, nullptr);
    if (!window_)
        return false;
    setWindowLong(window_, GWL_ID, kId);
    // Stored before the procedure is replaced, so windowProc finds the object from its first
    // message on.
    setWindowLong(window_, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
    setWindowLong(window_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&CQVRComboList::windowProc));
    return true;
}

void CQVRComboList::show(int position) {
    const auto* box = window_ ? windowStateAs<ListBoxControl>(window_) : nullptr;
    if (!box)
        return;
    // Kept so that key() can put this position back when the list closes without a choice.
    opened_ = position;
    logic_ = std::make_unique<ComboBoxLogic>(box->items());
    logic_->setSelection(position);
    // rows() measures the window, so the window must have its final height by now.
    logic_->open(rows());
    showLogic();
}

void CQVRComboList::destroyWindow() {
    HWND window = window_;
    // Cleared before the window is destroyed, so a repeated call finds nothing to do. Clearing the
    // user data as well sends the messages of the destruction to the standard procedure instead of
    // to this object.
    window_ = nullptr;
    logic_.reset();
    if (window && isWindow(window)) {
        setWindowLong(window, GWL_USERDATA, 0);
        plat::ui::destroyWindow(window);
    }
}

int CQVRComboList::rows() const {
    RECT client{};
    getClientRect(window_, &client);
    const LRESULT itemHeight = sendMessage(window_, LB_GETITEMHEIGHT, 0, 0);
    // Whole rows only: a height of 100 with items of 16 gives 6. An item height of 0 or an error
    // of -1 is raised to 1, which keeps the division valid.
    return std::max<int>(1, static_cast<int>((client.bottom - client.top) / std::max<LRESULT>(itemHeight, 1)));
}

void CQVRComboList::showLogic() {
    // A negative mark sends nothing, so the list box keeps the selection it has.
    if (logic_->mark() >= 0)
        sendMessage(window_, LB_SETCURSEL, static_cast<WPARAM>(logic_->mark()), 0);
    sendMessage(window_, LB_SETTOPINDEX, static_cast<WPARAM>(logic_->top()), 0);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // The range is in item indexes: 10 items give 0 to 9, and an empty list gives 0 to 0 instead
    // of -1.
    info.nMax = std::max(0, logic_->items().count() - 1);
    info.nPage = static_cast<UINT>(logic_->rows());
    info.nPos = logic_->top();
    setScrollInfo(window_, SB_VERT, &info, TRUE);
}

void CQVRComboList::scroll(WORD request, int position) {
    // A page is one row less than the list shows, so one row stays in sight: 6 rows move by 5,
    // while a list of one row still moves by 1.
    const int page = std::max(1, logic_->rows() - 1);
    switch (request) {
    case SB_LINEUP: logic_->scrollBy(-1); break;
    case SB_LINEDOWN: logic_->scrollBy(1); break;
    case SB_PAGEUP: logic_->scrollBy(-page); break;
    case SB_PAGEDOWN: logic_->scrollBy(page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: logic_->scrollTo(position); break;
    default: return;
    }
    showLogic();
}

bool CQVRComboList::key(UINT virtualKey) {
    bool handled = false;
    const ComboBoxLogic::Outcome outcome = logic_->key(virtualKey, false, &handled);
    if (!outcome.closed) {
        if (outcome.listMoved)
            showLogic();
        return handled;
    }
    // The combo takes the list's selection as it closes.
    const int chosen = outcome.end == ComboBoxLogic::Outcome::End::Chosen ? logic_->selection() : opened_;
    // Opened at 2 and moved to 5, the list sends 5 for Chosen and 2 for another end; -1 clears the
    // selection. This must come before closeList(), which reads it.
    sendMessage(window_, LB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    // The window and logic_ go with this call, so no member is used after it.
    owner_->closeList();
    return true;
}

LRESULT CQVRComboList::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CQVRComboList*>(getWindowLong(window, GWL_USERDATA));
    if (!self)
        return callListBox(window, message, wParam, lParam);
    // Reached when the window is destroyed from elsewhere, as destroyWindow() clears the user data
    // first. The message still goes on to the standard procedure below.
    if (message == WM_DESTROY) {
        self->window_ = nullptr;
        self->logic_.reset();
    }
    if (self->logic_ && message == WM_VSCROLL) {
        self->scroll(LOWORD(wParam), static_cast<int>(HIWORD(wParam)));
        return 0;
    }
    if (self->logic_ && message == WM_KEYDOWN && self->key(static_cast<UINT>(wParam)))
        return 0;
    // Each character is consumed here, so the list box does not run a search of its own beside the
    // logic's.
    if (self->logic_ && message == WM_CHAR) {
        if (self->logic_->character(static_cast<char16_t>(wParam)).listMoved)
            self->showLogic();
        return 0;
    }
    if (message != WM_LBUTTONDOWN)
        return callListBox(window, message, wParam, lParam);
    RECT client{};
    getClientRect(window, &client);
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    // The client area ends where the scroll bar begins: with a client width of 100 and a bar of
    // 13, x from 100 to 112 is on the bar.
    const bool onScrollBar = x >= client.right && x < client.right + plat::gdi::systemMetric(plat::gdi::SM_CXVSCROLL) &&
                             y >= client.top && y < client.bottom;
    // The list box must select the tapped item before closeList() takes the choice and destroys
    // the window.
    const LRESULT result = callListBox(window, message, wParam, lParam);
    if (!onScrollBar)
        self->owner_->closeList();
    return result;
}
