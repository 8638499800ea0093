#include "platform/ui/ComboBoxControl.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/ControlPainter.h"
#include "platform/ui/UserSelect.h"

namespace plat::ui {

ComboBoxControl::ComboBoxControl(HWND window, const CREATESTRUCT& create)
    : window_(window), items_((create.style & CBS_SORT) != 0) {}

bool ComboBoxControl::hasEdit() const {
    DWORD kind = static_cast<DWORD>(getWindowLong(window_, GWL_STYLE)) & 0x3;
    return kind == CBS_SIMPLE || kind == CBS_DROPDOWN;
}

void ComboBoxControl::select(int index) {
    current_ = items_.valid(index) ? index : -1;
    editText_ = current_ >= 0 ? items_.at(current_).text : std::u16string();
    invalidateRect(window_, nullptr, TRUE);
}

LRESULT ComboBoxControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    int index = static_cast<int>(static_cast<intptr_t>(wParam));
    switch (message) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        const auto* text = reinterpret_cast<const char16_t*>(lParam);
        int at = message == CB_ADDSTRING ? items_.add(text ? text : u"") : items_.insert(index, text ? text : u"");
        if (at < 0) {
            return CB_ERR;
        }
        if (current_ >= at) {
            ++current_;
        }
        return at;
    }
    case CB_DELETESTRING:
        if (!items_.remove(index)) {
            return CB_ERR;
        }
        if (current_ == index) {
            select(-1);
        } else if (current_ > index) {
            --current_;
        }
        return items_.count();
    case CB_RESETCONTENT:
        items_.clear();
        select(-1);
        return 0;
    case CB_GETCOUNT: return items_.count();
    case CB_GETLBTEXT: {
        if (!items_.valid(index)) {
            return CB_ERR;
        }
        const auto& text = items_.at(index).text;
        if (auto* out = reinterpret_cast<char16_t*>(lParam)) {
            std::copy(text.begin(), text.end(), out);
            out[text.size()] = 0;
        }
        return static_cast<LRESULT>(text.size());
    }
    case CB_GETLBTEXTLEN: return items_.valid(index) ? static_cast<LRESULT>(items_.at(index).text.size()) : CB_ERR;
    case CB_GETITEMDATA: return items_.valid(index) ? static_cast<LRESULT>(items_.at(index).data) : CB_ERR;
    case CB_SETITEMDATA:
        if (!items_.valid(index)) {
            return CB_ERR;
        }
        items_.at(index).data = static_cast<uintptr_t>(lParam);
        return TRUE;
    case CB_SETCURSEL: select(index); return items_.valid(index) ? index : CB_ERR;
    case CB_GETCURSEL: return items_.valid(current_) ? current_ : CB_ERR;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
        const auto* text = reinterpret_cast<const char16_t*>(lParam);
        int found = message == CB_FINDSTRINGEXACT ? items_.findExact(index, text ? text : u"")
                                                  : items_.findPrefix(index, text ? text : u"");
        if (found >= 0 && message == CB_SELECTSTRING) {
            select(found);
        }
        return found >= 0 ? found : CB_ERR;
    }
    case CB_SHOWDROPDOWN:
        if (dropped_ != (wParam != 0)) {
            dropped_ = wParam != 0;
            notifyParent(window_, dropped_ ? CBN_DROPDOWN : CBN_CLOSEUP);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE: return dropped_ ? TRUE : FALSE;
    case CB_GETITEMHEIGHT: return itemHeight_;
    case CB_SETITEMHEIGHT: itemHeight_ = std::max(1, static_cast<int>(lParam)); return 0;
    case CB_LIMITTEXT: limit_ = wParam == 0 ? 0x7FFFFFFE : wParam; return TRUE;
    case WM_SETTEXT: {
        if (!hasEdit()) {
            // A drop-down list shows only its items: the text selects one.
            const auto* text = reinterpret_cast<const char16_t*>(lParam);
            int found = items_.findExact(-1, text ? text : u"");
            if (found < 0) {
                return CB_ERR;
            }
            select(found);
            return TRUE;
        }
        const auto* text = reinterpret_cast<const char16_t*>(lParam);
        editText_ = text ? text : u"";
        if (editText_.size() > limit_) {
            editText_.resize(limit_);
        }
        current_ = -1;
        invalidateRect(window_, nullptr, TRUE);
        return TRUE;
    }
    case WM_GETTEXT: return copyTextForGetText(editText_, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(editText_.size());
    case WM_CHAR:
        if (hasEdit()) {
            char16_t c = static_cast<char16_t>(wParam);
            if (c == VK_BACK) {
                if (!editText_.empty()) {
                    editText_.pop_back();
                }
            } else if (c >= 0x20 && editText_.size() < limit_) {
                editText_.push_back(c);
            } else {
                return 0;
            }
            current_ = -1;
            notifyParent(window_, CBN_EDITUPDATE);
            notifyParent(window_, CBN_EDITCHANGE);
        }
        return 0;
    case kUserSelectMessage:
        if (!items_.valid(index)) {
            return FALSE;
        }
        select(index);
        notifyParent(window_, CBN_SELCHANGE);
        notifyParent(window_, CBN_SELENDOK);
        return TRUE;
    case WM_LBUTTONDOWN:
        setFocus(window_);
        handle(CB_SHOWDROPDOWN, dropped_ ? FALSE : TRUE, 0);
        return 0;
    case WM_SETFOCUS: notifyParent(window_, CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS:
        if (dropped_) {
            handle(CB_SHOWDROPDOWN, FALSE, 0);
        }
        notifyParent(window_, CBN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (hasEdit() ? DLGC_HASSETSEL : 0);
    case WM_PAINT:
        ControlPainter::paint(window_, [this](HDC dc, const RECT& client) {
            RECT box{0, 0, client.right, std::min<LONG>(client.bottom, boxHeight())};
            ControlPainter::dropDown(dc, window_, box, editText_);
        });
        return 0;
    default: return defWindowProc(window_, message, wParam, lParam);
    }
}

bool ComboBoxControl::takesTapAt(POINT client) const {
    bool dropDown = (getWindowLong(window_, GWL_STYLE) & 3) != CBS_SIMPLE;
    return !dropDown || client.y < boxHeight();
}

}  // namespace plat::ui
