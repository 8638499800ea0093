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

struct Entry {
    UINT command = 0;
    std::u16string text;
    bool separator = false;
    bool enabled = true;
    RECT place;
};

struct PopupState : WindowState {
    std::vector<Entry> entries;
    bool done = false;
    UINT choice = 0;
};

PopupState* stateOf(HWND window) { return windowStateAs<PopupState>(window); }

const Entry* entryAt(const PopupState& state, POINT client) {
    for (const auto& entry : state.entries) {
        if (client.x >= entry.place.left && client.x < entry.place.right && client.y >= entry.place.top &&
            client.y < entry.place.bottom) {
            return entry.separator ? nullptr : &entry;
        }
    }
    return nullptr;
}

LRESULT popupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PopupState* state = stateOf(window);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = beginPaint(window, &paint);
        if (dc && state) {
            RECT client;
            getClientRect(window, &client);
            dc->fillRect(client, gdi::sysColor(gdi::COLOR_MENU));
            dc->selectBrush(gdi::hollowBrush());
            dc->rectangle(client);
            dc->setBkMode(gdi::TRANSPARENT);
            for (const auto& entry : state->entries) {
                if (entry.separator) {
                    int middle = (entry.place.top + entry.place.bottom) / 2;
                    dc->moveTo(entry.place.left + 2, middle);
                    dc->lineTo(entry.place.right - 2, middle);
                    continue;
                }
                dc->setTextColor(gdi::sysColor(entry.enabled ? gdi::COLOR_MENUTEXT : gdi::COLOR_GRAYTEXT));
                RECT text{entry.place.left + kTextMargin, entry.place.top, entry.place.right - kTextMargin,
                          entry.place.bottom};
                dc->drawText(entry.text, text, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_LEFT);
            }
        }
        endPaint(window, &paint);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        if (!state) {
            return 0;
        }
        POINT client{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT bounds;
        getClientRect(window, &bounds);
        bool inside = client.x >= 0 && client.y >= 0 && client.x < bounds.right && client.y < bounds.bottom;
        if (!inside) {
            state->done = true;  // a tap outside dismisses the menu
        } else if (message == WM_LBUTTONUP) {
            const Entry* entry = entryAt(*state, client);
            if (entry && entry->enabled) {
                state->choice = entry->command;
                state->done = true;
            }
        }
        return 0;
    }
    default: return defWindowProc(window, message, wParam, lParam);
    }
}

void registerPopupClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = popupProc;
        windowClass.lpszClassName = kPopupClass;
        registerClass(windowClass);
    });
}

}  // namespace

std::optional<UINT> showPopupMenuWindow(HMENU menu, UINT flags, int x, int y, HWND owner) {
    if (!ScreenLink::screenProcess()) {
        return std::nullopt;
    }
    registerPopupClass();
    auto state = std::make_unique<PopupState>();
    auto measure = gdi::Surface::create(1, 1);
    gdi::DeviceContext dc(measure);
    int width = kMinWidth;
    int top = 1;
    for (int i = 0; i < getMenuItemCount(menu); ++i) {
        Entry entry;
        UINT flags = getMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        entry.separator = flags & MF_SEPARATOR;
        entry.enabled = !(flags & (MF_GRAYED | MF_DISABLED));
        entry.command = getMenuItemID(menu, i);
        entry.text = menuItemText(menu, static_cast<UINT>(i), MF_BYPOSITION);
        int height = entry.separator ? kSeparatorHeight : kItemHeight;
        entry.place = RECT{1, top, 0, top + height};
        top += height;
        width = std::max<int>(width, dc.textExtent(entry.text).cx + 2 * kTextMargin + 2);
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
    x = std::clamp(x, 0, std::max(0, static_cast<int>(screen.cx) - width));
    y = std::clamp(y, 0, std::max(0, static_cast<int>(screen.cy) - height));
    HWND popup = createWindow(0, kPopupClass, u"", WS_POPUP, x, y, width, height, owner, nullptr, nullptr, nullptr);
    if (!popup) {
        return std::nullopt;
    }
    setWindowState(popup, std::move(state));
    showWindow(popup, SW_SHOW);
    HWND previousCapture = setCapture(popup);
    runModalLoop([popup] {
        PopupState* current = stateOf(popup);
        return !current || current->done;
    });
    UINT choice = stateOf(popup) ? stateOf(popup)->choice : 0;
    releaseCapture();
    if (previousCapture && isWindow(previousCapture)) {
        setCapture(previousCapture);
    }
    destroyWindow(popup);
    if (owner && isWindow(owner) && isWindowVisible(owner)) {
        setActiveWindow(topLevelAncestor(owner));
    }
    return choice;
}

}  // namespace plat::ui
