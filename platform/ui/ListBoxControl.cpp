#include "platform/ui/ListBoxControl.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/ControlPainter.h"
#include "platform/ui/UserSelect.h"

namespace plat::ui {

ListBoxControl::ListBoxControl(HWND window, const CREATESTRUCT& create)
    : window_(window), items_((create.style & LBS_SORT) != 0) {}

bool ListBoxControl::multiple() const {
    return getWindowLong(window_, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
}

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

LRESULT ListBoxControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    int index = static_cast<int>(static_cast<intptr_t>(wParam));
    switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        const auto* text = reinterpret_cast<const char16_t*>(lParam);
        int at = message == LB_ADDSTRING ? items_.add(text ? text : u"") : items_.insert(index, text ? text : u"");
        if (at < 0) {
            return LB_ERR;
        }
        if (current_ >= at) {
            ++current_;
        }
        invalidateRect(window_, nullptr, TRUE);
        return at;
    }
    case LB_DELETESTRING:
        if (!items_.remove(index)) {
            return LB_ERR;
        }
        if (current_ == index) {
            current_ = -1;
        } else if (current_ > index) {
            --current_;
        }
        invalidateRect(window_, nullptr, TRUE);
        return items_.count();
    case LB_RESETCONTENT:
        items_.clear();
        current_ = -1;
        top_ = 0;
        invalidateRect(window_, nullptr, TRUE);
        return 0;
    case LB_GETCOUNT: return items_.count();
    case LB_GETTEXT: return copyText(index, lParam);
    case LB_GETTEXTLEN: return items_.valid(index) ? static_cast<LRESULT>(items_.at(index).text.size()) : LB_ERR;
    case LB_GETITEMDATA: return items_.valid(index) ? static_cast<LRESULT>(items_.at(index).data) : LB_ERR;
    case LB_SETITEMDATA:
        if (!items_.valid(index)) {
            return LB_ERR;
        }
        items_.at(index).data = static_cast<uintptr_t>(lParam);
        return TRUE;
    case LB_SETCURSEL:
        if (multiple()) {
            return LB_ERR;
        }
        current_ = items_.valid(index) ? index : -1;
        invalidateRect(window_, nullptr, TRUE);
        return items_.valid(index) ? index : LB_ERR;
    case LB_GETCURSEL: return multiple() ? current_ : (items_.valid(current_) ? current_ : LB_ERR);
    case LB_SETSEL: {
        if (!multiple()) {
            return LB_ERR;
        }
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
    case LB_GETSEL:
        if (!items_.valid(index)) {
            return LB_ERR;
        }
        return multiple() ? (items_.at(index).selected ? 1 : 0) : (index == current_ ? 1 : 0);
    case LB_GETSELCOUNT: {
        if (!multiple()) {
            return LB_ERR;
        }
        int selected = 0;
        for (int i = 0; i < items_.count(); ++i) {
            selected += items_.at(i).selected ? 1 : 0;
        }
        return selected;
    }
    case LB_GETSELITEMS: {
        if (!multiple()) {
            return LB_ERR;
        }
        auto* out = reinterpret_cast<int*>(lParam);
        int written = 0;
        for (int i = 0; i < items_.count() && written < index; ++i) {
            if (items_.at(i).selected) {
                if (out) {
                    out[written] = i;
                }
                ++written;
            }
        }
        return written;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
        const auto* text = reinterpret_cast<const char16_t*>(lParam);
        int found = message == LB_FINDSTRINGEXACT ? items_.findExact(index, text ? text : u"")
                                                  : items_.findPrefix(index, text ? text : u"");
        if (found >= 0 && message == LB_SELECTSTRING && !multiple()) {
            current_ = found;
            invalidateRect(window_, nullptr, TRUE);
        }
        return found >= 0 ? found : LB_ERR;
    }
    case LB_SETTOPINDEX:
        if (!items_.valid(index) && !(index == 0 && items_.count() == 0)) {
            return LB_ERR;
        }
        top_ = index;
        invalidateRect(window_, nullptr, TRUE);
        return 0;
    case LB_GETTOPINDEX: return top_;
    case LB_SETCARETINDEX: return items_.valid(index) ? (current_ = multiple() ? index : current_, 0) : LB_ERR;
    case LB_GETCARETINDEX: return current_ < 0 ? 0 : current_;
    case LB_GETITEMHEIGHT: return itemHeight_;
    case LB_SETITEMHEIGHT:
        itemHeight_ = std::max(1, static_cast<int>(LOWORD(static_cast<uintptr_t>(lParam))));
        return 0;
    case LB_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!items_.valid(index) || !r) {
            return LB_ERR;
        }
        RECT client;
        getClientRect(window_, &client);
        *r = RECT{0, (index - top_) * itemHeight_, client.right, (index - top_ + 1) * itemHeight_};
        return 0;
    }
    case kUserSelectMessage:
        if (!items_.valid(index)) {
            return FALSE;
        }
        selectByUser(index);
        return TRUE;
    case WM_LBUTTONDOWN: {
        setFocus(window_);
        int hit = top_ + GET_Y_LPARAM(lParam) / itemHeight_;
        if (items_.valid(hit)) {
            selectByUser(hit);
        }
        return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT:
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
    default: return defWindowProc(window_, message, wParam, lParam);
    }
}

}  // namespace plat::ui
