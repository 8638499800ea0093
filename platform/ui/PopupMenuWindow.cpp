/*
 * Shows a menu as popup windows and runs it until something is chosen or it is dismissed.
 * showPopupMenuWindow keeps a MenuSession on its stack, opens the first popup and loops until done
 * is set. popupProc passes taps to tapAt and keys to pressKey; both reach activate, which opens a
 * submenu or stores the command and ends the run. session.open is the path of open menus, its
 * index being the nesting level, so menus are closed from its end. Each popup points to the
 * session and has to be destroyed before it.
 */
#include "platform/ui/PopupMenuWindow.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/SystemColors.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Painting.h"
#include "platform/ui/ScreenLink.h"
#include "platform/ui/Window.h"

namespace plat::ui {

namespace {

constexpr const char16_t* kPopupClass = u"PopupMenuWindow";
constexpr int kItemHeight = 22;
constexpr int kSeparatorHeight = 7;
constexpr int kMinWidth = 90;
constexpr int kTextMargin = 8;
constexpr int kArrowWidth = 10;  // room for the mark of an entry that opens a submenu
constexpr int kArrowSize = 4;    // the mark's width; it is twice as tall
constexpr int kNoEntry = -1;

// An entry's index in PopupState equals its position in the menu, separators included. place is in
// the popup's client coordinates, and command stays 0 for an entry with a submenu.
struct Entry {
    UINT command = 0;
    HMENU submenu = nullptr;
    std::u16string text;
    bool separator = false;
    bool enabled = true;
    RECT place;
};

struct MenuSession;

// One open menu: the first is the menu asked for, each further one the
// submenu opened from an entry of the one before.
struct PopupState : WindowState {
    MenuSession* session = nullptr;
    std::vector<Entry> entries;
    int selected = kNoEntry;
};

// What a run of the menu shares: the open menus, first to last, and the end.
struct MenuSession {
    HWND owner = nullptr;
    std::vector<HWND> open;
    bool done = false;
    // Stays 0 when the menu is dismissed without a command.
    UINT choice = 0;
};

PopupState* stateOf(HWND window) { return windowStateAs<PopupState>(window); }

int entryAt(const PopupState& state, POINT client) {
    for (size_t i = 0; i < state.entries.size(); ++i) {
        const Entry& entry = state.entries[i];
        // Right and bottom edges are left out, so neighbours never both match: with rows from 1 to
        // 23 and 23 to 45, y = 23 hits the second.
        if (client.x >= entry.place.left && client.x < entry.place.right && client.y >= entry.place.top &&
            client.y < entry.place.bottom) {
            return entry.separator ? kNoEntry : static_cast<int>(i);
        }
    }
    return kNoEntry;
}

bool selectable(const Entry& entry) { return !entry.separator && entry.enabled; }

void paintPopup(HWND window, const PopupState& state) {
    PAINTSTRUCT paint;
    HDC dc = beginPaint(window, &paint);
    if (dc) {
        RECT client;
        getClientRect(window, &client);
        dc->fillRect(client, gdi::sysColor(gdi::COLOR_MENU));
        // With a hollow brush, rectangle() draws just the frame and leaves the fill visible.
        dc->selectBrush(gdi::hollowBrush());
        dc->rectangle(client);
        dc->setBkMode(gdi::TRANSPARENT);
        for (size_t i = 0; i < state.entries.size(); ++i) {
            const Entry& entry = state.entries[i];
            if (entry.separator) {
                int middle = (entry.place.top + entry.place.bottom) / 2;
                dc->moveTo(entry.place.left + 2, middle);
                dc->lineTo(entry.place.right - 2, middle);
                continue;
            }
            const bool highlighted = static_cast<int>(i) == state.selected;
            if (highlighted) {
                dc->fillRect(entry.place, gdi::sysColor(gdi::COLOR_HIGHLIGHT));
            }
            dc->setTextColor(gdi::sysColor(!entry.enabled ? gdi::COLOR_GRAYTEXT
                                           : highlighted  ? gdi::COLOR_HIGHLIGHTTEXT
                                                          : gdi::COLOR_MENUTEXT));
            RECT text{entry.place.left + kTextMargin, entry.place.top, entry.place.right - kTextMargin,
                      entry.place.bottom};
            dc->drawText(entry.text, text, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_LEFT);
            if (entry.submenu) {
                // A small triangle pointing right, in the text's colour.
                dc->save();
                // restore() puts the former pen back, which the separators and frame use.
                dc->selectPen(gdi::createPen(gdi::PS_SOLID, 1, dc->textColor()));
                const int tip = entry.place.right - kTextMargin;
                const int middle = (entry.place.top + entry.place.bottom) / 2;
                // Each column is two shorter than the one before: step 0 runs from middle - 3 to
                // middle + 4 at tip - 3, step 3 from middle to middle + 1 at tip.
                for (int step = 0; step < kArrowSize; ++step) {
                    dc->moveTo(tip - kArrowSize + 1 + step, middle - (kArrowSize - 1 - step));
                    dc->lineTo(tip - kArrowSize + 1 + step, middle + (kArrowSize - step));
                }
                dc->restore();
            }
        }
    }
    endPaint(window, &paint);
}

LRESULT popupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void registerPopupClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = popupProc;
        windowClass.lpszClassName = kPopupClass;
        registerClass(windowClass);
    });
}

// Makes the window of `menu` with its top-left corner at (x, y), or its
// bottom-left one with TPM_BOTTOMALIGN; `besideLeft` is where a submenu goes
// instead when it finds no room right of its parent. Kept on the screen.
HWND openPopup(MenuSession& session, HMENU menu, UINT flags, int x, int y, int besideLeft) {
    auto state = std::make_unique<PopupState>();
    state->session = &session;
    // A throwaway surface lends a context for measuring text, because the window's size depends on
    // the result and the window does not exist yet.
    auto measure = gdi::Surface::create(1, 1);
    gdi::DeviceContext dc(measure);
    int width = kMinWidth;
    int top = 1;
    for (int i = 0; i < getMenuItemCount(menu); ++i) {
        Entry entry;
        UINT itemFlags = getMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        entry.separator = itemFlags & MF_SEPARATOR;
        entry.enabled = !(itemFlags & (MF_GRAYED | MF_DISABLED));
        entry.submenu = getSubMenu(menu, i);
        entry.command = entry.submenu ? 0 : getMenuItemID(menu, i);
        entry.text = menuItemText(menu, static_cast<UINT>(i), MF_BYPOSITION);
        int height = entry.separator ? kSeparatorHeight : kItemHeight;
        // The right edge stays 0 until every entry is measured; the loop below fills it in.
        entry.place = RECT{1, top, 0, top + height};
        top += height;
        // Example: a text 100 wide needs 100 + 16 + 2 = 118, or 128 with a submenu mark. Narrow
        // menus keep kMinWidth.
        width = std::max<int>(width,
                              dc.textExtent(entry.text).cx + 2 * kTextMargin + 2 + (entry.submenu ? kArrowWidth : 0));
        state->entries.push_back(std::move(entry));
    }
    for (auto& entry : state->entries) {
        entry.place.right = width - 1;
    }
    SIZE screen = screenSize();
    int height = top + 1;
    if (flags & TPM_BOTTOMALIGN) {
        y -= height;
    }
    // Example: on a screen 320 wide, a submenu of width 118 asked for at x = 269 would end at 387.
    // With besideLeft 151 it goes to 33 instead and ends at 151. If the left has no room either,
    // the clamp below decides.
    if (x + width > screen.cx && besideLeft - width >= 0) {
        x = besideLeft - width;
    }
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow; a
    // menu wider than the screen starts at 0.
    x = std::clamp(x, 0, std::max(0, static_cast<int>(screen.cx) - width));
    y = std::clamp(y, 0, std::max(0, static_cast<int>(screen.cy) - height));
    HWND popup =
        createWindow(0, kPopupClass, u"", WS_POPUP, x, y, width, height, session.owner, nullptr, nullptr, nullptr);
    if (!popup) {
        return nullptr;
    }
    // Until this line the window has no state, so messages sent during createWindow meet the null
    // checks in popupProc. It is set before showing, so the first paint finds the entries.
    setWindowState(popup, std::move(state));
    showWindow(popup, SW_SHOW);
    session.open.push_back(popup);
    return popup;
}

// Closes every menu opened after the `keep` first.
void closeAfter(MenuSession& session, size_t keep) {
    while (session.open.size() > keep) {
        HWND last = session.open.back();
        // Removed from the list before it is destroyed, so messages sent during destroyWindow
        // never find a dying window in open.
        session.open.pop_back();
        destroyWindow(last);
    }
}

void select(HWND popup, int index) {
    PopupState* state = stateOf(popup);
    if (state && state->selected != index) {
        state->selected = index;
        invalidateRect(popup, nullptr, TRUE);
    }
}

// Acts on entry `index` of the `level`th open menu: opens its submenu beside
// it (its first entry chosen when `byKey`), or ends the run with its command.
void activate(MenuSession& session, size_t level, int index, bool byKey) {
    HWND popup = session.open[level];
    PopupState* state = stateOf(popup);
    // index is kNoEntry after a tap on a separator or the frame, or Return with nothing selected;
    // it must be tested before the cast to size_t.
    if (!state || index < 0 || !selectable(state->entries[static_cast<size_t>(index)])) {
        return;
    }
    const Entry& entry = state->entries[static_cast<size_t>(index)];
    // Closes what lies behind this level and keeps the level itself, so popup and the reference
    // entry stay valid. With three menus open, acting on level 0 leaves one.
    closeAfter(session, level + 1);
    select(popup, index);
    if (!entry.submenu) {
        session.choice = entry.command;
        session.done = true;
        return;
    }
    if (session.owner) {
        // Sent before openPopup reads the submenu, so the owner can still change its entries.
        sendMessage(session.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(entry.submenu), index);
    }
    RECT bounds;
    getWindowRect(popup, &bounds);
    // Moved up by one because entries start at 1 inside a popup: the submenu's first entry then
    // lines up with the one that opened it. Sideways the two menus overlap by a pixel.
    HWND opened = openPopup(session, entry.submenu, TPM_LEFTALIGN, bounds.right - 1, bounds.top + entry.place.top - 1,
                            bounds.left + 1);
    if (opened && byKey) {
        PopupState* inner = stateOf(opened);
        auto first = std::find_if(inner->entries.begin(), inner->entries.end(), selectable);
        select(opened, first == inner->entries.end() ? kNoEntry : static_cast<int>(first - inner->entries.begin()));
    }
}

// A tap: on an entry of any open menu it acts on that entry; outside every
// menu it dismisses them all.
void tapAt(MenuSession& session, POINT screenPoint, bool released) {
    // Goes from the deepest menu outwards, so a submenu wins where it lies over its parent. The
    // test happens before the decrement, so the unsigned level ends at 0 without wrapping.
    for (size_t level = session.open.size(); level-- > 0;) {
        HWND popup = session.open[level];
        RECT bounds;
        getWindowRect(popup, &bounds);
        if (screenPoint.x < bounds.left || screenPoint.x >= bounds.right || screenPoint.y < bounds.top ||
            screenPoint.y >= bounds.bottom) {
            continue;
        }
        // Inside a menu a press is swallowed and the release acts; outside all of them the press
        // already ends the run.
        if (released) {
            activate(session, level,
                     entryAt(*stateOf(popup), {screenPoint.x - bounds.left, screenPoint.y - bounds.top}), false);
        }
        return;
    }
    session.done = true;
}

void moveSelection(HWND popup, int step) {
    PopupState* state = stateOf(popup);
    const int count = static_cast<int>(state->entries.size());
    int index = state->selected;
    // At most count steps, so a menu with nothing selectable leaves the selection alone. With 4
    // entries, up from 0 gives (0 - 1 + 4) % 4 = 3; with no selection, down begins at 0 and up at
    // 3.
    for (int tries = 0; tries < count; ++tries) {
        index = index == kNoEntry ? (step > 0 ? 0 : count - 1) : (index + step + count) % count;
        if (selectable(state->entries[static_cast<size_t>(index)])) {
            select(popup, index);
            return;
        }
    }
}

void pressKey(MenuSession& session, UINT key) {
    if (session.open.empty()) {
        return;
    }
    const size_t level = session.open.size() - 1;
    HWND deepest = session.open.back();
    PopupState* state = stateOf(deepest);
    switch (key) {
    case VK_DOWN: moveSelection(deepest, 1); break;
    case VK_UP: moveSelection(deepest, -1); break;
    case VK_RIGHT:
        // Right opens submenus only; on a plain command it does nothing, whereas Return runs it.
        if (state->selected != kNoEntry && state->entries[static_cast<size_t>(state->selected)].submenu) {
            activate(session, level, state->selected, true);
        }
        break;
    case VK_RETURN: activate(session, level, state->selected, true); break;
    case VK_LEFT:
    case VK_ESCAPE:
        // level is the deepest menu's index, so keeping that many closes just this one. On the
        // first menu Left does nothing and Escape ends the run.
        if (level > 0) {
            closeAfter(session, level);
        } else if (key == VK_ESCAPE) {
            session.done = true;
        }
        break;
    default: break;
    }
}

LRESULT popupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PopupState* state = stateOf(window);
    switch (message) {
    case WM_PAINT:
        if (state) {
            paintPopup(window, *state);
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        if (state && state->session) {
            POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // The first popup holds the capture and gets points that lie over other popups or
            // outside them all, so tapAt needs screen coordinates to compare with each one.
            clientToScreen(window, &point);
            tapAt(*state->session, point, message == WM_LBUTTONUP);
        }
        return 0;
    case WM_KEYDOWN:
        if (state && state->session) {
            pressKey(*state->session, static_cast<UINT>(wParam));
        }
        return 0;
    default: break;
    }
    return defWindowProc(window, message, wParam, lParam);
}

}  // namespace

// nullopt means that no menu was shown, which callers can tell from 0, a menu shown but dismissed.
std::optional<UINT> showPopupMenuWindow(HMENU menu, UINT flags, int x, int y, HWND owner) {
    if (!ScreenLink::screenProcess()) {
        return std::nullopt;
    }
    registerPopupClass();
    MenuSession session;
    session.owner = owner;
    // Passing x as besideLeft lets the first menu open to the left of its point when the right has
    // no room.
    HWND root = openPopup(session, menu, flags, x, y, x);
    if (!root) {
        return std::nullopt;
    }
    // Taps anywhere come to the first menu, keys to whichever is open last.
    HWND previousCapture = setCapture(root);
    HWND previousFocus = getFocus();
    setFocus(root);
    runModalLoop([&session] { return session.done; });
    releaseCapture();
    // The loop may have run code that destroyed windows, so capture, activation and focus go back
    // only to those that still exist.
    if (previousCapture && isWindow(previousCapture)) {
        setCapture(previousCapture);
    }
    // Has to happen before session leaves scope, because each popup keeps a pointer to it.
    closeAfter(session, 0);
    if (owner && isWindow(owner) && isWindowVisible(owner)) {
        setActiveWindow(topLevelAncestor(owner));
    }
    // Focus is put back last, since activating the owner's top-level window can move it.
    if (previousFocus && isWindow(previousFocus)) {
        setFocus(previousFocus);
    }
    return session.choice;
}

}  // namespace plat::ui
