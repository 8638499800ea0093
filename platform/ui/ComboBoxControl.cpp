#include "platform/ui/ComboBoxControl.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/ControlPainter.h"
#include "platform/ui/DropDownListWindow.h"
#include "platform/ui/UserSelect.h"

namespace plat::ui {

namespace {

// The dropped list's frame, top and bottom.
constexpr int kListFrame = 2 * kDropDownListFrame;

using Outcome = ComboBoxLogic::Outcome;

// A simple combo box shows its list always, under its edit.
bool isSimple(HWND window) { return (static_cast<DWORD>(getWindowLong(window, GWL_STYLE)) & 0x3) == CBS_SIMPLE; }

}  // namespace

ComboBoxControl::ComboBoxControl(HWND window, const CREATESTRUCT& create)
    : window_(window), items_((create.style & CBS_SORT) != 0), logic_(items_), droppedHeight_(create.cy) {}

bool ComboBoxControl::hasEdit() const {
    DWORD kind = static_cast<DWORD>(getWindowLong(window_, GWL_STYLE)) & 0x3;
    return kind == CBS_SIMPLE || kind == CBS_DROPDOWN;
}

void ComboBoxControl::select(int index) {
    logic_.setSelection(index);
    int chosen = logic_.selection();
    editText_ = chosen >= 0 ? items_.at(chosen).text : std::u16string();
    invalidateRect(window_, nullptr, TRUE);
}

int ComboBoxControl::closedHeight() const { return itemHeight_ + (kComboClosedHeight - kComboRowHeight); }

int ComboBoxControl::listRows() const {
    RECT box;
    getWindowRect(window_, &box);
    int room = droppedHeight_ - (box.bottom - box.top) - kListFrame;
    return std::clamp(room / itemHeight_, 1, std::max(1, items_.count()));
}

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

void ComboBoxControl::apply(const Outcome& outcome) {
    HWND self = window_;
    if (outcome.opened) {
        notifyParent(self, CBN_DROPDOWN);
        if (!isWindow(self) || !logic_.dropped() || list_) {
            return;
        }
        // The parent may have filled the list as it dropped.
        logic_.showRows(listRows());
        list_ = createDropDownListWindow(self, listPlace(logic_.rows()), logic_, itemHeight_,
                                         [self](const Outcome& changed) {
                                             if (auto* combo = windowStateAs<ComboBoxControl>(self)) {
                                                 combo->apply(changed);
                                             }
                                         });
        if (!list_) {
            logic_.close(ComboBoxLogic::Close::Quietly);
            notifyParent(self, CBN_CLOSEUP);
        }
        return;
    }
    if (outcome.closed && list_) {
        HWND list = list_;
        list_ = nullptr;
        destroyWindow(list);
    }
    if (outcome.listMoved && list_) {
        invalidateRect(list_, nullptr, TRUE);
    }
    if (outcome.selectionChanged) {
        select(logic_.selection());
    }
    // The list is gone before the parent hears of the choice: what it does
    // next (a message box, another dialog) finds no list holding the stylus.
    if (outcome.end != Outcome::End::None) {
        notifyParent(self, outcome.end == Outcome::End::Chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
    }
    if (outcome.closed && isWindow(self)) {
        notifyParent(self, CBN_CLOSEUP);
    }
    if (outcome.selectionChanged && isWindow(self)) {
        notifyParent(self, CBN_SELCHANGE);
    }
}

void ComboBoxControl::keepClosedHeight(int width, int height) {
    if (sizing_ || isSimple(window_)) {
        return;
    }
    droppedHeight_ = height;
    int closed = std::min(height, closedHeight());
    if (closed != height) {
        sizing_ = true;
        setWindowPos(window_, nullptr, 0, 0, width, closed, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        sizing_ = false;
    }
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
        logic_.itemInserted(at);
        if (list_) {
            invalidateRect(list_, nullptr, TRUE);
        }
        return at;
    }
    case CB_DELETESTRING: {
        if (!items_.remove(index)) {
            return CB_ERR;
        }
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
    case CB_RESETCONTENT:
        items_.clear();
        logic_.itemsCleared();
        select(-1);
        if (list_) {
            invalidateRect(list_, nullptr, TRUE);
        }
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
    case CB_GETCURSEL: return items_.valid(logic_.selection()) ? logic_.selection() : CB_ERR;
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
        if (wParam) {
            dropDown();
        } else {
            apply(logic_.close(ComboBoxLogic::Close::Quietly));
        }
        return TRUE;
    case CB_GETDROPPEDSTATE: return logic_.dropped() ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        if (!out) {
            return CB_ERR;
        }
        getWindowRect(window_, out);
        out->bottom = out->top + std::max<LONG>(droppedHeight_, out->bottom - out->top);
        return TRUE;
    }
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
        logic_.setSelection(-1);
        invalidateRect(window_, nullptr, TRUE);
        return TRUE;
    }
    case WM_GETTEXT: return copyTextForGetText(editText_, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(editText_.size());
    case WM_CHAR: {
        char16_t c = static_cast<char16_t>(wParam);
        if (!hasEdit()) {
            if (c >= 0x20) {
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
            return 0;
        }
        logic_.setSelection(-1);
        invalidateRect(window_, nullptr, TRUE);
        notifyParent(window_, CBN_EDITUPDATE);
        notifyParent(window_, CBN_EDITCHANGE);
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        UINT key = static_cast<UINT>(wParam);
        // Home and End move in an edit's text while its list is closed.
        bool editKey = hasEdit() && !logic_.dropped() && (key == VK_HOME || key == VK_END);
        bool handled = false;
        Outcome outcome =
            editKey || isSimple(window_) ? Outcome() : logic_.key(key, message == WM_SYSKEYDOWN, &handled);
        if (!handled) {
            return defWindowProc(window_, message, wParam, lParam);
        }
        apply(outcome);
        return 0;
    }
    case kUserSelectMessage:
        if (!items_.valid(index)) {
            return FALSE;
        }
        apply(logic_.close(ComboBoxLogic::Close::Quietly));
        select(index);
        notifyParent(window_, CBN_SELCHANGE);
        notifyParent(window_, CBN_SELENDOK);
        return TRUE;
    case WM_LBUTTONDOWN:
        setFocus(window_);
        if (logic_.dropped()) {
            apply(logic_.close(ComboBoxLogic::Close::Cancel));
        } else {
            dropDown();
        }
        return 0;
    case WM_SETFOCUS: notifyParent(window_, CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS:
        apply(logic_.close(ComboBoxLogic::Close::Cancel));
        notifyParent(window_, CBN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        // A dropped list takes Enter and Escape from the dialog.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (hasEdit() ? DLGC_HASSETSEL : 0) |
               (logic_.dropped() ? DLGC_WANTALLKEYS : 0);
    case WM_SIZE:
        keepClosedHeight(LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
        return 0;
    case WM_DESTROY:
        if (list_ && isWindow(list_)) {
            destroyWindow(list_);
        }
        list_ = nullptr;
        return 0;
    case WM_PAINT:
        ControlPainter::paint(window_, [this](HDC dc, const RECT& client) {
            RECT box{0, 0, client.right, std::min<LONG>(client.bottom, closedHeight())};
            ControlPainter::dropDown(dc, window_, box, editText_);
        });
        return 0;
    default: return defWindowProc(window_, message, wParam, lParam);
    }
}

}  // namespace plat::ui
