/*
 * Keeps the check, pushed and focus state of a button window and answers its messages. The kind of
 * button is read from the window style whenever it matters, so no copy of it can go stale. A
 * stylus tap and BM_CLICK both end in click(), which changes the check state of the automatic
 * kinds and then tells the parent. Changes of the check or pushed state only invalidate the
 * window; the drawing is done in WM_PAINT, by ControlPainter or, for owner-drawn buttons, by the
 * parent.
 */
#include "platform/ui/ButtonControl.h"

#include "platform/ui/ControlMessages.h"
#include "platform/ui/ControlPainter.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Painting.h"

namespace plat::ui {

ButtonControl::ButtonControl(HWND window, const CREATESTRUCT&) : window_(window) {}

DWORD ButtonControl::type() const { return static_cast<DWORD>(getWindowLong(window_, GWL_STYLE)) & BS_TYPEMASK; }

void ButtonControl::setCheck(WPARAM state) {
    if (check_ != state) {
        check_ = state;
        invalidateRect(window_, nullptr, TRUE);
    }
}

void ButtonControl::click() {
    switch (type()) {
    case BS_AUTOCHECKBOX: setCheck(check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); break;
    // Cycles through 0, 1 and 2: from 2, (2 + 1) % 3 leads back to 0.
    case BS_AUTO3STATE: setCheck((check_ + 1) % 3); break;
    case BS_AUTORADIOBUTTON: {
        // Checks this one and clears the other automatic radio buttons of its group.
        HWND parent = getParent(window_);
        setCheck(BST_CHECKED);
        // The group is walked as a ring: the walk ends when it comes back to window_ or gets no
        // window.
        for (HWND other = getNextDlgGroupItem(parent, window_, FALSE); other && other != window_;
             other = getNextDlgGroupItem(parent, other, FALSE)) {
            if ((getWindowLong(other, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
                // BM_SETCHECK changes the state without BN_CLICKED, so the parent hears only from
                // the button that was chosen.
                sendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
            }
        }
        break;
    }
    default: break;
    }
    // Sent after the state is settled, so a parent that asks with BM_GETCHECK gets the new value.
    // Kinds that are not automatic arrive here with check_ unchanged and leave it to the parent.
    notifyParent(window_, BN_CLICKED);
}

void ButtonControl::paintOwnerDrawn() {
    PAINTSTRUCT paint;
    HDC dc = beginPaint(window_, &paint);
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(getDlgCtrlID(window_));
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = (pushed_ ? ODS_SELECTED : 0) | (focused_ ? ODS_FOCUS : 0) |
                     (isWindowEnabled(window_) ? 0 : ODS_DISABLED) | (check_ == BST_CHECKED ? ODS_CHECKED : 0);
    item.hwndItem = window_;
    item.hDC = dc;
    getClientRect(window_, &item.rcItem);
    // Sent, not posted: item and dc are good only until this function ends, so the parent must
    // draw within the call.
    sendMessage(getParent(window_), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    endPaint(window_, &paint);
}

LRESULT ButtonControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case BM_GETCHECK: return static_cast<LRESULT>(check_);
    case BM_SETCHECK: setCheck(wParam); return 0;
    case BM_GETSTATE: return static_cast<LRESULT>(check_ | (pushed_ ? BST_PUSHED : 0) | (focused_ ? BST_FOCUS : 0));
    case BM_SETSTATE:
        pushed_ = wParam != 0;
        invalidateRect(window_, nullptr, TRUE);
        return 0;
    case BM_SETSTYLE: {
        DWORD style = static_cast<DWORD>(getWindowLong(window_, GWL_STYLE));
        // Only the low 16 bits, the button's own styles, are replaced; the general window styles
        // above them stay.
        setWindowLong(window_, GWL_STYLE, static_cast<LONG_PTR>((style & ~0xFFFFu) | (wParam & 0xFFFF)));
        return 0;
    }
    case BM_CLICK:
        if (isWindowEnabled(window_)) {
            click();
        }
        return 0;
    case WM_LBUTTONDOWN:
        pushed_ = true;
        // Capture brings the release here even when the stylus has left the button by then.
        setCapture(window_);
        if (type() != BS_OWNERDRAW) {
            setFocus(window_);
        }
        invalidateRect(window_, nullptr, TRUE);
        return 0;
    case WM_LBUTTONUP: {
        // Remembered because pushed_ is cleared before the click is decided; a release without a
        // press does not click.
        bool wasPushed = pushed_;
        pushed_ = false;
        if (getCapture() == window_) {
            releaseCapture();
        }
        invalidateRect(window_, nullptr, TRUE);
        RECT client;
        getClientRect(window_, &client);
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The right and bottom edges are outside: in a client area 80 wide, x = 79 clicks and x =
        // 80 does not.
        bool inside = p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom;
        if (wasPushed && inside) {
            // Comes last, with capture released and pushed_ cleared, because the parent may open a
            // dialog in its handler.
            click();
        }
        return 0;
    }
    case WM_SETFOCUS:
        focused_ = true;
        if (getWindowLong(window_, GWL_STYLE) & BS_NOTIFY) {
            notifyParent(window_, BN_SETFOCUS);
        }
        return 0;
    case WM_KILLFOCUS:
        focused_ = false;
        if (getWindowLong(window_, GWL_STYLE) & BS_NOTIFY) {
            notifyParent(window_, BN_KILLFOCUS);
        }
        return 0;
    case WM_GETDLGCODE:
        switch (type()) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
        }
    case WM_PAINT:
        if (type() == BS_OWNERDRAW) {
            paintOwnerDrawn();
            return 0;
        }
        ControlPainter::paint(window_, [this](HDC dc, const RECT& client) {
            bool textLeft = getWindowLong(window_, GWL_STYLE) & BS_LEFTTEXT;
            switch (type()) {
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX:
            case BS_3STATE:
            case BS_AUTO3STATE: ControlPainter::checkMark(dc, window_, client, false, check_, textLeft); break;
            case BS_RADIOBUTTON:
            case BS_AUTORADIOBUTTON: ControlPainter::checkMark(dc, window_, client, true, check_, textLeft); break;
            case BS_GROUPBOX: ControlPainter::groupBox(dc, window_, client); break;
            default: ControlPainter::pushButton(dc, window_, client, pushed_, type() == BS_DEFPUSHBUTTON); break;
            }
        });
        return 0;
    default: return defWindowProc(window_, message, wParam, lParam);
    }
}

}  // namespace plat::ui
