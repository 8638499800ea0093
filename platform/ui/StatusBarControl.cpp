/*
 * Keeps a list of text or owner-drawn parts and paints them from left to right in a strip along
 * the parent's bottom edge. Messages change the parts and invalidate the window; the drawing
 * itself waits for WM_PAINT. Simple mode shows one separate part instead, and the list is kept for
 * when it ends.
 */
#include "platform/ui/StatusBarControl.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Painting.h"

namespace plat::ui {

StatusBarControl::StatusBarControl(HWND window, const CREATESTRUCT&) : window_(window), parts_(1) {}

void StatusBarControl::placeAtBottom() {
    HWND parent = getParent(window_);
    RECT client;
    if (parent && getClientRect(parent, &client)) {
        // In a parent client area of 240 x 268 the bar goes to 0, 248 with a size of 240 x 20.
        moveWindow(window_, 0, client.bottom - kHeight, client.right, kHeight, TRUE);
    }
}

void StatusBarControl::paint() {
    PAINTSTRUCT ps;
    HDC dc = beginPaint(window_, &ps);
    if (dc) {
        RECT client;
        getClientRect(window_, &client);
        LONG left = 0;
        std::vector<Part>& shown = parts_;
        for (size_t i = 0; i < (simple_ ? 1 : shown.size()); ++i) {
            const Part& part = simple_ ? simplePart_ : shown[i];
            // Each part begins where the one before ended. Edges of 80, 160 and -1 in a bar 240
            // wide give 0 to 80, 80 to 160 and 160 to 240.
            RECT r{left, 0, part.right < 0 ? client.right : part.right, client.bottom};
            if (part.flags & SBT_OWNERDRAW) {
                DRAWITEMSTRUCT item;
                item.CtlID = static_cast<UINT>(getDlgCtrlID(window_));
                item.itemID = static_cast<UINT>(i);
                item.itemAction = ODA_DRAWENTIRE;
                item.hwndItem = window_;
                item.hDC = dc;
                item.rcItem = r;
                item.itemData = static_cast<uintptr_t>(part.data);
                // The parent draws during this call; the item and its device context must not be
                // used after it returns.
                sendMessage(getParent(window_), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
            } else {
                RECT text = gdi::inflateRect(r, -2, 0);
                dc->drawText(part.text, text, gdi::DT_LEFT | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
            }
            left = r.right;
        }
    }
    // Called even when no device context was obtained, to pair with beginPaint.
    endPaint(window_, &ps);
}

LRESULT StatusBarControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: placeAtBottom(); return 0;
    case WM_SIZE:
        // Sent on by the parent when it changes size.
        if (getParent(window_)) {
            RECT mine;
            getClientRect(window_, &mine);
            RECT parent;
            getClientRect(getParent(window_), &parent);
            // Moving the bar can bring another WM_SIZE; once the widths match, that one does
            // nothing and the sequence ends.
            if (mine.right != parent.right) {
                placeAtBottom();
            }
        }
        return 0;
    case SB_SETPARTS: {
        const auto* edges = reinterpret_cast<const int*>(lParam);
        size_t count = std::min<size_t>(wParam, 256);
        if (!edges || count == 0) {
            return FALSE;
        }
        // Parts that remain keep their text and flags, added ones start empty, and those cut off
        // are lost.
        parts_.resize(count);
        for (size_t i = 0; i < count; ++i) {
            parts_[i].right = edges[i];
        }
        invalidateRect(window_, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETPARTS: {
        auto* edges = reinterpret_cast<int*>(lParam);
        // Copies no more edges than the caller asked for but returns the full count, so a null
        // array can be used to ask for the number of parts.
        for (size_t i = 0; edges && i < std::min<size_t>(wParam, parts_.size()); ++i) {
            edges[i] = parts_[i].right;
        }
        return static_cast<LRESULT>(parts_.size());
    }
    case SB_SETTEXT: {
        size_t index = wParam & 0xFF;
        // The low byte of wParam picks the part, with 0xFF meaning the simple one, and the next
        // byte carries its flags. It can be set while simple mode is off and shows up later.
        Part* part = index == 0xFF ? &simplePart_ : (index < parts_.size() ? &parts_[index] : nullptr);
        if (!part) {
            return FALSE;
        }
        part->flags = wParam & 0xFF00;
        if (part->flags & SBT_OWNERDRAW) {
            part->data = lParam;
            part->text.clear();
        } else {
            const auto* text = reinterpret_cast<const char16_t*>(lParam);
            // Text is copied, so the sender may free its buffer; an owner-drawn value is stored as
            // it is and must stay valid for the parent's drawing.
            part->text = text ? text : u"";
        }
        invalidateRect(window_, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETTEXT:
    case SB_GETTEXTLENGTH: {
        size_t index = wParam & 0xFF;
        if (index >= parts_.size()) {
            return 0;
        }
        const Part& part = parts_[index];
        if (part.flags & SBT_OWNERDRAW) {
            return part.data;
        }
        if (message == SB_GETTEXT) {
            // The message carries no buffer size, so the buffer must hold the text and a closing
            // zero. SB_GETTEXTLENGTH returns the length beforehand.
            if (auto* out = reinterpret_cast<char16_t*>(lParam)) {
                std::copy(part.text.begin(), part.text.end(), out);
                out[part.text.size()] = 0;
            }
        }
        // The length is in the low word and the flags, shifted down a byte, in the high word: five
        // characters with flags 0x0100 give 5 and 1.
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(part.text.size()), static_cast<WORD>(part.flags >> 8)));
    }
    case SB_SIMPLE:
        simple_ = wParam != 0;
        invalidateRect(window_, nullptr, TRUE);
        return 0;
    case WM_PAINT: paint(); return 0;
    case WM_LBUTTONUP: {
        // A tap: the parent hit-tests the parts itself (at the message's
        // position).
        NMHDR click;
        notifyParent(window_, click, NM_CLICK);
        return 0;
    }
    default: return defWindowProc(window_, message, wParam, lParam);
    }
}

}  // namespace plat::ui
