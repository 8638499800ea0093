#include "platform/ui/ToolBarControl.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/ui/ControlPainter.h"
#include "platform/ui/Menu.h"
#include "platform/ui/UserSelect.h"

namespace plat::ui {

namespace {

// Room around a button's text.
constexpr int kLabelPadding = 12;

}  // namespace

ToolBarControl::ToolBarControl(HWND window, const CREATESTRUCT&) : window_(window) {}

int ToolBarControl::indexOf(int command) const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].idCommand == command && !(buttons_[i].fsStyle & TBSTYLE_SEP)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int ToolBarControl::widthOf(size_t index) const {
    if (buttons_[index].fsStyle & TBSTYLE_SEP) {
        return kSeparatorWidth;
    }
    if (labels_[index].empty()) {
        return kButtonWidth;
    }
    auto measure = gdi::DeviceContext::createMemory();
    return std::max<int>(kButtonWidth, measure->textExtent(labels_[index]).cx + kLabelPadding);
}

int ToolBarControl::hit(int x) const {
    int left = 0;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].fsState & TBSTATE_HIDDEN) {
            continue;
        }
        int width = widthOf(i);
        if (x >= left && x < left + width) {
            return (buttons_[i].fsStyle & TBSTYLE_SEP) ? -1 : static_cast<int>(i);
        }
        left += width;
    }
    return -1;
}

bool ToolBarControl::press(int index) {
    if (index < 0) {
        return false;
    }
    TBBUTTON& button = buttons_[static_cast<size_t>(index)];
    if (!(button.fsState & TBSTATE_ENABLED) || (button.fsState & TBSTATE_HIDDEN)) {
        return false;
    }
    if (button.fsStyle & TBSTYLE_CHECK) {
        button.fsState ^= TBSTATE_CHECKED;
        invalidateRect(window_, nullptr, TRUE);
    }
    HWND parent = getParent(window_);
    if (parent) {
        sendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(button.idCommand), BN_CLICKED),
                    reinterpret_cast<LPARAM>(window_));
    }
    return true;
}

LRESULT ToolBarControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    int index = indexOf(static_cast<int>(wParam));
    auto setBit = [&](BYTE bit, bool on) -> LRESULT {
        if (index < 0) {
            return FALSE;
        }
        BYTE& state = buttons_[static_cast<size_t>(index)].fsState;
        state = on ? static_cast<BYTE>(state | bit) : static_cast<BYTE>(state & ~bit);
        invalidateRect(window_, nullptr, TRUE);
        return TRUE;
    };
    auto hasBit = [&](BYTE bit) -> LRESULT {
        return index >= 0 && (buttons_[static_cast<size_t>(index)].fsState & bit) ? TRUE : FALSE;
    };
    switch (message) {
    case TB_BUTTONSTRUCTSIZE:
        return 0;
    case TB_ADDBUTTONS: {
        const auto* added = reinterpret_cast<const TBBUTTON*>(lParam);
        for (size_t i = 0; added && i < std::min<size_t>(wParam, 256); ++i) {
            buttons_.push_back(added[i]);
            // Values up to 0xFFFF are string indexes, not text.
            const bool text = added[i].iString > 0xFFFF;
            labels_.push_back(text ? std::u16string(reinterpret_cast<const char16_t*>(added[i].iString)) : u"");
            buttons_.back().iString = 0;
        }
        invalidateRect(window_, nullptr, TRUE);
        return TRUE;
    }
    case TB_DELETEBUTTON:
        if (wParam >= buttons_.size()) {
            return FALSE;
        }
        buttons_.erase(buttons_.begin() + static_cast<long>(wParam));
        labels_.erase(labels_.begin() + static_cast<long>(wParam));
        invalidateRect(window_, nullptr, TRUE);
        return TRUE;
    case TB_BUTTONCOUNT:
        return static_cast<LRESULT>(buttons_.size());
    case TB_ENABLEBUTTON:
        return setBit(TBSTATE_ENABLED, LOWORD(static_cast<uintptr_t>(lParam)) != 0);
    case TB_CHECKBUTTON:
        return setBit(TBSTATE_CHECKED, LOWORD(static_cast<uintptr_t>(lParam)) != 0);
    case TB_HIDEBUTTON:
        return setBit(TBSTATE_HIDDEN, LOWORD(static_cast<uintptr_t>(lParam)) != 0);
    case TB_ISBUTTONENABLED:
        return hasBit(TBSTATE_ENABLED);
    case TB_ISBUTTONCHECKED:
        return hasBit(TBSTATE_CHECKED);
    case TB_ISBUTTONHIDDEN:
        return hasBit(TBSTATE_HIDDEN);
    case TB_GETSTATE:
        return index < 0 ? -1 : buttons_[static_cast<size_t>(index)].fsState;
    case TB_SETSTATE:
        if (index < 0) {
            return FALSE;
        }
        buttons_[static_cast<size_t>(index)].fsState = static_cast<BYTE>(LOWORD(static_cast<uintptr_t>(lParam)));
        invalidateRect(window_, nullptr, TRUE);
        return TRUE;
    case kUserPressMessage:
        return press(index) ? TRUE : FALSE;
    case WM_LBUTTONUP:
        press(hit(GET_X_LPARAM(lParam)));
        return 0;
    case WM_PAINT:
        ControlPainter::paint(window_, [this](HDC dc, const RECT& client) {
            std::vector<std::pair<int, bool>> shown;
            std::vector<const std::u16string*> labels;
            for (size_t i = 0; i < buttons_.size(); ++i) {
                if (!(buttons_[i].fsState & TBSTATE_HIDDEN)) {
                    shown.push_back({widthOf(i), (buttons_[i].fsState & TBSTATE_ENABLED) != 0});
                    labels.push_back(&labels_[i]);
                }
            }
            ControlPainter::toolButtons(dc, client, shown);
            LONG left = 0;
            dc->setBkMode(gdi::TRANSPARENT);
            for (size_t i = 0; i < shown.size(); ++i) {
                RECT label{left, 0, left + shown[i].first, client.bottom};
                dc->drawText(*labels[i], label, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
                left += shown[i].first;
            }
        });
        return 0;
    default:
        return defWindowProc(window_, message, wParam, lParam);
    }
}

HWND createMenuBar(HWND parent, HMENU menu, int id) {
    RECT client;
    if (!getClientRect(parent, &client) || !isMenu(menu)) {
        return nullptr;
    }
    HWND bar = createWindow(0, TOOLBARCLASSNAME, u"", WS_CHILD | WS_VISIBLE, 0, client.bottom - ToolBarControl::kHeight,
                            client.right, ToolBarControl::kHeight, parent,
                            reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    if (!bar) {
        return nullptr;
    }
    setMenu(parent, menu);
    std::vector<TBBUTTON> buttons;
    std::vector<std::u16string> texts(static_cast<size_t>(std::max(0, getMenuItemCount(menu))));
    for (int i = 0; i < getMenuItemCount(menu); ++i) {
        TBBUTTON button;
        texts[static_cast<size_t>(i)] = menuItemText(menu, static_cast<UINT>(i), MF_BYPOSITION);
        button.iString = reinterpret_cast<intptr_t>(texts[static_cast<size_t>(i)].c_str());
        UINT command = getMenuItemID(menu, i);
        button.idCommand = command == kMenuItemNotFound ? 0 : static_cast<int>(command);
        button.dwData = reinterpret_cast<uintptr_t>(getSubMenu(menu, i));
        buttons.push_back(button);
    }
    sendMessage(bar, TB_ADDBUTTONS, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    return bar;
}

}  // namespace plat::ui
