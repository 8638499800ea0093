/*
 * Keeps a row of buttons in parallel vectors, lays them out from left to right and turns stylus
 * input into commands or popup menus. handle() is the entry for messages: state messages find
 * their button by command, while a stylus press goes through hit() to showTipOnHold(), and its
 * release to press() unless a tip was shown. Positions are not stored; leftOf(), hit() and
 * painting work them out from widthOf() over the buttons that are not hidden, so all three must
 * skip the same ones. createMenuBar() builds such a bar from a menu's top-level entries.
 */
#include "platform/ui/ToolBarControl.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemColors.h"
#include "platform/ui/ControlPainter.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ScreenInput.h"
#include "platform/ui/ToolTipWindow.h"
#include "platform/ui/UserSelect.h"

namespace plat::ui {

namespace {

constexpr intptr_t kFirstTextPointer = 0x10000;  // smaller iString values are not texts
constexpr int kLabelMargin = 12;

// Measures on a throwaway 1x1 surface, because a text's extent needs a device context but no real
// drawing area. Gives 0 for an empty text, which widthOf() takes as no label.
int textWidth(std::u16string_view text) {
    auto surface = gdi::Surface::create(1, 1);
    if (!surface || text.empty()) {
        return 0;
    }
    gdi::DeviceContext dc(surface);
    return dc.textExtent(text).cx;
}

}  // namespace

ToolBarControl::ToolBarControl(HWND window, const CREATESTRUCT&) : window_(window) {}

// Separators are passed over, so a separator whose idCommand equals a real command is not found in
// its place. The first match wins when two buttons share a command, as menu bar entries with
// idCommand 0 do.
int ToolBarControl::indexOf(int command) const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].idCommand == command && !(buttons_[i].fsStyle & TBSTYLE_SEP)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A label gets kLabelMargin added but does not make a button narrower than kButtonWidth: a 30
// pixel text gives 42, an 8 pixel text gives 20 and so 24.
int ToolBarControl::widthOf(size_t index) const {
    if (buttons_[index].fsStyle & TBSTYLE_SEP) {
        return kSeparatorWidth;
    }
    return index < labelWidths_.size() && labelWidths_[index] > 0
               ? std::max(kButtonWidth, labelWidths_[index] + kLabelMargin)
               : kButtonWidth;
}

int ToolBarControl::leftOf(size_t index) const {
    int left = 0;
    for (size_t i = 0; i < index && i < buttons_.size(); ++i) {
        if (!(buttons_[i].fsState & TBSTATE_HIDDEN)) {
            left += widthOf(i);
        }
    }
    return left;
}

// Walks the same layout as leftOf(), with half-open ranges so that neighbours share no pixel. For
// an unlabelled button, a separator and another button, x = 30 falls in the separator's 24 to 31
// and gives -1, while x = 40 gives index 2.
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

// Tips are numbered without separators: with buttons at 0 and 2 and a separator at 1, index 2
// takes tips_[1]. Hidden buttons still count, so hiding one does not shift the tips of the rest.
std::u16string ToolBarControl::tipOf(int index) const {
    if (index < 0) {
        return u"";
    }
    size_t ordinal = 0;
    for (size_t i = 0; i < static_cast<size_t>(index); ++i) {
        if (!(buttons_[i].fsStyle & TBSTYLE_SEP)) {
            ++ordinal;
        }
    }
    return ordinal < tips_.size() ? tips_[ordinal] : u"";
}

bool ToolBarControl::showTipOnHold(int index) {
    if (index < 0 || buttons_[static_cast<size_t>(index)].idCommand == 0) {
        return false;  // a menu bar entry opens its menu on a hold as on a tap
    }
    const std::u16string tip = tipOf(index);
    if (tip.empty()) {
        return false;
    }
    // Everything the tip needs is taken before the stylus is waited for: the
    // bar may go meanwhile (a program rebuilds its menu bar).
    const HWND self = window_;
    RECT client;
    getClientRect(self, &client);
    POINT corner{leftOf(static_cast<size_t>(index)), 0};
    clientToScreen(self, &corner);
    const RECT anchor{corner.x, corner.y, corner.x + widthOf(static_cast<size_t>(index)), corner.y + client.bottom};
    const DWORD position = getMessagePos();
    // The position comes packed in two 16-bit halves; the signed casts keep coordinates left of or
    // above the screen origin negative.
    const POINT at{static_cast<int16_t>(LOWORD(position)), static_cast<int16_t>(HIWORD(position))};
    if (recognizeGesture(self, at, SHRG_RETURNCMD) != GN_CONTEXTMENU || !isWindow(self)) {
        return false;
    }
    return showToolTip(self, tip, anchor) != nullptr;
}

// Acts on a button as a tap does and returns whether it was acted on. Both the stylus release and
// kUserPressMessage come here, so disabled and hidden buttons are refused in one place for both.
bool ToolBarControl::press(int index) {
    if (index < 0) {
        return false;
    }
    TBBUTTON& button = buttons_[static_cast<size_t>(index)];
    if (!(button.fsState & TBSTATE_ENABLED) || (button.fsState & TBSTATE_HIDDEN)) {
        return false;
    }
    // The check flips before WM_COMMAND is sent, so a parent that asks TB_ISBUTTONCHECKED in its
    // handler gets the new state.
    if (button.fsStyle & TBSTYLE_CHECK) {
        button.fsState ^= TBSTATE_CHECKED;
        invalidateRect(window_, nullptr, TRUE);
    }
    HWND parent = getParent(window_);
    auto submenu = reinterpret_cast<HMENU>(button.dwData);
    // dwData is free for a program to use, so its value counts as a menu only when idCommand is 0
    // and isMenu() accepts it. Otherwise the button sends WM_COMMAND.
    if (button.idCommand == 0 && submenu && isMenu(submenu)) {
        // A menu bar entry with a submenu opens it above the bar.
        POINT corner{leftOf(static_cast<size_t>(index)), 0};
        clientToScreen(window_, &corner);
        trackPopupMenu(submenu, TPM_LEFTALIGN | TPM_BOTTOMALIGN, corner.x, corner.y, 0, parent, nullptr);
        return true;
    }
    if (parent) {
        sendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(button.idCommand), BN_CLICKED),
                    reinterpret_cast<LPARAM>(window_));
    }
    return true;
}

LRESULT ToolBarControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // Looked up once for all messages, but it has meaning only for those whose wParam is a
    // command. TB_DELETEBUTTON takes a position in wParam instead and uses it directly.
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
    case TB_BUTTONSTRUCTSIZE: return 0;
    case TB_SETIMAGELIST: {
        HIMAGELIST before = images_;
        images_ = reinterpret_cast<HIMAGELIST>(lParam);
        invalidateRect(window_, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(before);
    }
    case TB_ADDBUTTONS: {
        const auto* added = reinterpret_cast<const TBBUTTON*>(lParam);
        for (size_t i = 0; added && i < std::min<size_t>(wParam, 256); ++i) {
            buttons_.push_back(added[i]);
            std::u16string label;
            if (added[i].iString >= kFirstTextPointer) {
                label = reinterpret_cast<const char16_t*>(added[i].iString);
            }
            buttons_.back().iString = 0;  // the text is kept here, not the caller's pointer
            // The three vectors grow together here and shrink together in TB_DELETEBUTTON, because
            // painting and widthOf() use one index for all of them.
            labelWidths_.push_back(textWidth(label));
            labels_.push_back(std::move(label));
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
        labelWidths_.erase(labelWidths_.begin() + static_cast<long>(wParam));
        invalidateRect(window_, nullptr, TRUE);
        return TRUE;
    case TB_BUTTONCOUNT: return static_cast<LRESULT>(buttons_.size());
    case TB_ENABLEBUTTON: return setBit(TBSTATE_ENABLED, LOWORD(static_cast<uintptr_t>(lParam)) != 0);
    case TB_CHECKBUTTON: return setBit(TBSTATE_CHECKED, LOWORD(static_cast<uintptr_t>(lParam)) != 0);
    case TB_HIDEBUTTON: return setBit(TBSTATE_HIDDEN, LOWORD(static_cast<uintptr_t>(lParam)) != 0);
    case TB_ISBUTTONENABLED: return hasBit(TBSTATE_ENABLED);
    case TB_ISBUTTONCHECKED: return hasBit(TBSTATE_CHECKED);
    case TB_ISBUTTONHIDDEN: return hasBit(TBSTATE_HIDDEN);
    case TB_GETSTATE: return index < 0 ? -1 : buttons_[static_cast<size_t>(index)].fsState;
    case TB_SETSTATE:
        if (index < 0) {
            return FALSE;
        }
        buttons_[static_cast<size_t>(index)].fsState = static_cast<BYTE>(LOWORD(static_cast<uintptr_t>(lParam)));
        invalidateRect(window_, nullptr, TRUE);
        return TRUE;
    case TB_SETTOOLTIPS: {
        const auto* texts = reinterpret_cast<const char16_t* const*>(lParam);
        tips_.clear();
        for (size_t i = 0; texts && i < std::min<size_t>(wParam, 256); ++i) {
            // A null entry is kept as an empty tip so that later texts still line up with their
            // buttons.
            tips_.push_back(texts[i] ? texts[i] : u"");
        }
        return TRUE;
    }
    case kUserPressMessage: return press(index) ? TRUE : FALSE;
    case WM_LBUTTONDOWN: {
        const HWND self = window_;
        const bool shown = showTipOnHold(hit(GET_X_LPARAM(lParam)));
        if (isWindow(self)) {
            tipShown_ = shown;  // the bar may have gone while the stylus was held
        }
        return 0;
    }
    case WM_LBUTTONUP:
        if (tipShown_) {
            tipShown_ = false;  // a held button shows its tip and does nothing
            return 0;
        }
        press(hit(GET_X_LPARAM(lParam)));
        return 0;
    case WM_DESTROY: hideToolTip(window_); return 0;
    case WM_PAINT:
        ControlPainter::paint(window_, [this](HDC dc, const RECT& client) {
            std::vector<std::pair<int, bool>> shown;
            for (size_t i = 0; i < buttons_.size(); ++i) {
                if (!(buttons_[i].fsState & TBSTATE_HIDDEN)) {
                    shown.push_back({widthOf(i), (buttons_[i].fsState & TBSTATE_ENABLED) != 0});
                }
            }
            ControlPainter::toolButtons(dc, client, shown);
            // Without an image list the count is 0, so the range check on iBitmap also keeps
            // images_ from being dereferenced when null.
            const int imageCount = images_ ? imageListGetImageCount(images_) : 0;
            for (size_t i = 0; i < buttons_.size(); ++i) {
                const TBBUTTON& button = buttons_[i];
                if ((button.fsState & TBSTATE_HIDDEN) || (button.fsStyle & TBSTYLE_SEP)) {
                    continue;
                }
                if (labels_[i].empty()) {
                    if (button.iBitmap >= 0 && button.iBitmap < imageCount) {
                        imageListDraw(images_, button.iBitmap, dc, leftOf(i) + (widthOf(i) - images_->width()) / 2,
                                      (client.bottom - images_->height()) / 2, ILD_TRANSPARENT);
                    }
                    continue;
                }
                RECT place{leftOf(i), 0, leftOf(i) + widthOf(i), client.bottom};
                dc->setBkMode(gdi::TRANSPARENT);
                dc->setTextColor(
                    gdi::sysColor((buttons_[i].fsState & TBSTATE_ENABLED) ? gdi::COLOR_BTNTEXT : gdi::COLOR_WINDOW));
                dc->drawText(labels_[i], place,
                             gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_CENTER | gdi::DT_NOPREFIX);
            }
        });
        return 0;
    default: return defWindowProc(window_, message, wParam, lParam);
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
    // The parent's menu is set only once the bar exists, so a failure above leaves the parent as
    // it was.
    setMenu(parent, menu);
    std::vector<TBBUTTON> buttons;
    std::vector<std::u16string> texts;
    // All texts are gathered before a pointer to any is taken: growing the vector later could move
    // the strings and leave iString dangling. They must also live until TB_ADDBUTTONS returns,
    // when the bar has its own copies.
    for (int i = 0; i < getMenuItemCount(menu); ++i) {
        texts.push_back(menuItemText(menu, static_cast<UINT>(i), MF_BYPOSITION));
    }
    for (int i = 0; i < getMenuItemCount(menu); ++i) {
        TBBUTTON button;
        UINT command = getMenuItemID(menu, i);
        // An entry without a command of its own gets 0, the value by which press() and
        // showTipOnHold() recognise a menu bar entry.
        button.idCommand = command == kMenuItemNotFound ? 0 : static_cast<int>(command);
        button.dwData = reinterpret_cast<uintptr_t>(getSubMenu(menu, i));
        button.iString = texts[static_cast<size_t>(i)].empty()
                             ? 0
                             : reinterpret_cast<intptr_t>(texts[static_cast<size_t>(i)].c_str());
        buttons.push_back(button);
    }
    sendMessage(bar, TB_ADDBUTTONS, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    return bar;
}

}  // namespace plat::ui
