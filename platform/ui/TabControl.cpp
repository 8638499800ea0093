/*
 * Keeps the tabs and the index of the current one, paints them in a strip at the top or bottom,
 * and tells the parent when the user picks another. Painting records where the tabs were drawn in
 * places_, and tabAt tests taps against those places. Taps and kUserSelectMessage go through
 * selectByUser, which notifies the parent and lets it refuse, while TCM_SETCURSEL changes the tab
 * silently. With no current tab, current_ is -1.
 */
#include "platform/ui/TabControl.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/ControlPainter.h"
#include "platform/ui/UserSelect.h"

namespace plat::ui {

TabControl::TabControl(HWND window, const CREATESTRUCT&) : window_(window) {}

void TabControl::store(Tab& tab, const TCITEM& item) {
    // A field outside the mask keeps its value, so TCM_SETITEM can change one and leave the
    // others.
    if ((item.mask & TCIF_TEXT) && item.pszText) {
        tab.text = item.pszText;
    }
    if (item.mask & TCIF_PARAM) {
        tab.data = item.lParam;
    }
    if (item.mask & TCIF_IMAGE) {
        tab.image = item.iImage;
    }
}

RECT TabControl::strip() const {
    RECT client;
    getClientRect(window_, &client);
    bool bottom = getWindowLong(window_, GWL_STYLE) & TCS_BOTTOM;
    return bottom ? RECT{0, client.bottom - kStripHeight, client.right, client.bottom}
                  : RECT{0, 0, client.right, kStripHeight};
}

int TabControl::tabAt(POINT point) const {
    const RECT s = strip();
    const int count = static_cast<int>(tabs_.size());
    if (count == 0 || !gdi::pointInRect(s, point)) {
        return -1;
    }
    // Places from the last painting are used only while their number matches the tabs, which also
    // keeps the index in range. A point that hits none of them is judged by equal shares: with
    // three tabs over a width of 240, x = 170 gives 170 * 3 / 240 = 2.
    if (places_.size() == tabs_.size()) {
        for (int i = 0; i < count; ++i) {
            if (gdi::pointInRect(places_[static_cast<size_t>(i)], point)) {
                return i;
            }
        }
    }
    // Not painted since the tabs changed: equal shares, as they are painted
    // when every label fits.
    return std::min(count - 1, static_cast<int>(point.x * count / std::max<LONG>(1, s.right)));
}

// True means that the tab exists, not that it became current: it is also returned when the parent
// refuses or the tab is already current.
bool TabControl::selectByUser(int index) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) {
        return false;
    }
    if (index == current_) {
        return true;
    }
    NMHDR header;
    if (notifyParent(window_, header, TCN_SELCHANGING)) {
        return true;  // the parent kept the current tab
    }
    // Changed between the two notifications, so a parent asking for TCM_GETCURSEL gets the old tab
    // during TCN_SELCHANGING and the new one during TCN_SELCHANGE.
    current_ = index;
    invalidateRect(window_, nullptr, TRUE);
    notifyParent(window_, header, TCN_SELCHANGE);
    return true;
}

LRESULT TabControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // Going through a signed type turns a wParam of -1 into a negative index, which the checks
    // below refuse.
    int index = static_cast<int>(static_cast<intptr_t>(wParam));
    int count = static_cast<int>(tabs_.size());
    switch (message) {
    case TCM_INSERTITEM: {
        const auto* item = reinterpret_cast<const TCITEM*>(lParam);
        if (!item || index < 0) {
            return -1;
        }
        // An index past the end appends the tab.
        index = std::min(index, count);
        Tab tab;
        store(tab, *item);
        tabs_.insert(tabs_.begin() + index, tab);
        // The same tab stays current: with current_ at 1, inserting at 0 makes it 2. When no tab
        // was current, the first one becomes so.
        if (current_ >= index) {
            ++current_;
        } else if (current_ < 0) {
            current_ = 0;
        }
        invalidateRect(window_, nullptr, TRUE);
        return index;
    }
    case TCM_SETITEM: {
        const auto* item = reinterpret_cast<const TCITEM*>(lParam);
        if (!item || index < 0 || index >= count) {
            return FALSE;
        }
        store(tabs_[static_cast<size_t>(index)], *item);
        invalidateRect(window_, nullptr, TRUE);
        return TRUE;
    }
    case TCM_GETITEM: {
        auto* item = reinterpret_cast<TCITEM*>(lParam);
        if (!item || index < 0 || index >= count) {
            return FALSE;
        }
        const Tab& tab = tabs_[static_cast<size_t>(index)];
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            // cchTextMax counts the closing zero, so a limit of 8 copies at most 7 characters.
            size_t n = std::min<size_t>(tab.text.size(), static_cast<size_t>(item->cchTextMax - 1));
            std::copy_n(tab.text.begin(), n, item->pszText);
            item->pszText[n] = 0;
        }
        if (item->mask & TCIF_PARAM) {
            item->lParam = tab.data;
        }
        if (item->mask & TCIF_IMAGE) {
            item->iImage = tab.image;
        }
        return TRUE;
    }
    case TCM_DELETEITEM:
        if (index < 0 || index >= count) {
            return FALSE;
        }
        tabs_.erase(tabs_.begin() + index);
        // Deleting the current tab leaves none current and picks no neighbour; deleting one before
        // it moves the index down by one.
        if (current_ == index) {
            current_ = -1;
        } else if (current_ > index) {
            --current_;
        }
        invalidateRect(window_, nullptr, TRUE);
        return TRUE;
    case TCM_DELETEALLITEMS:
        tabs_.clear();
        current_ = -1;
        invalidateRect(window_, nullptr, TRUE);
        return TRUE;
    case TCM_GETITEMCOUNT: return count;
    case TCM_GETCURSEL: return current_;
    case TCM_SETCURSEL: {
        if (index < 0 || index >= count) {
            return -1;
        }
        // Returns the tab that was current, which is -1 if there was none.
        int previous = current_;
        current_ = index;
        invalidateRect(window_, nullptr, TRUE);
        return previous;
    }
    case TCM_ADJUSTRECT: {
        // TRUE: from a display area to the whole control; FALSE: the other way.
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (r) {
            bool bottom = getWindowLong(window_, GWL_STYLE) & TCS_BOTTOM;
            // The sign covers both directions. For FALSE, delta is negative, so the strip is taken
            // off the bottom edge or, through the subtraction, added to the top edge; TRUE
            // reverses this.
            LONG delta = wParam ? kStripHeight : -kStripHeight;
            if (bottom) {
                r->bottom += delta;
            } else {
                r->top -= delta;
            }
        }
        return 0;
    }
    case kUserSelectMessage: return selectByUser(index) ? TRUE : FALSE;
    case WM_LBUTTONDOWN: {
        const int tab = tabAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (tab >= 0) {
            selectByUser(tab);
        }
        return 0;
    }
    case WM_PAINT:
        ControlPainter::paint(window_, [this](HDC dc, const RECT&) {
            std::vector<std::u16string> labels;
            for (const auto& tab : tabs_) {
                labels.push_back(tab.text);
            }
            // Stored so that a later tap is tested against the places the user sees.
            places_ = ControlPainter::fittedTabPlaces(dc, strip(), labels);
            ControlPainter::tabs(dc, places_, labels, current_);
        });
        return 0;
    default: return defWindowProc(window_, message, wParam, lParam);
    }
}

}  // namespace plat::ui
