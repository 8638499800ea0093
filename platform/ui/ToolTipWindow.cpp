/*
 * Keeps at most one tooltip window per thread, recording its window, owner and text in
 * thread-local variables. showToolTip() hides the previous tip, sizes and places a popup and
 * records it; tipProc() paints from that record. The record is cleared both by hideToolTip() and
 * when the tip's window is destroyed some other way, so the query functions do not report a tip
 * that has gone.
 */
#include "platform/ui/ToolTipWindow.h"

#include <algorithm>
#include <mutex>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemColors.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"

namespace plat::ui {

namespace {

constexpr const char16_t* kToolTipClass = u"tooltips_class32";
constexpr int kTextMargin = 4;
constexpr int kGap = 2;  // between the tip and the control it names

// The tip of this thread, the window it belongs to and its text. The tip's
// window has no title, so that the navigation bar keeps its owner's.
thread_local HWND t_tip = nullptr;
thread_local HWND t_owner = nullptr;
thread_local std::u16string t_text;

LRESULT tipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = beginPaint(window, &paint);
        if (dc) {
            RECT client;
            getClientRect(window, &client);
            dc->fillRect(client, gdi::sysColor(gdi::COLOR_INFOBK));
            dc->selectBrush(gdi::hollowBrush());
            dc->rectangle(client);
            dc->setBkMode(gdi::TRANSPARENT);
            dc->setTextColor(gdi::sysColor(gdi::COLOR_INFOTEXT));
            RECT text = gdi::inflateRect(client, -kTextMargin, 0);
            dc->drawText(window == t_tip ? t_text : std::u16string(), text,
                         gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_LEFT | gdi::DT_NOPREFIX);
        }
        endPaint(window, &paint);
        return 0;
    }
    case WM_DESTROY:
        // A tip closed through hideToolTip() no longer matches here, as its record was cleared
        // first.
        if (t_tip == window) {
            t_tip = nullptr;
            t_owner = nullptr;
            t_text.clear();
        }
        return 0;
    default: return defWindowProc(window, message, wParam, lParam);
    }
}

void registerTipClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = tipProc;
        windowClass.lpszClassName = kToolTipClass;
        registerClass(windowClass);
    });
}

}  // namespace

HWND showToolTip(HWND owner, const std::u16string& text, const RECT& anchor) {
    hideToolTip();
    if (text.empty()) {
        return nullptr;
    }
    registerTipClass();
    auto measure = gdi::Surface::create(1, 1);
    gdi::DeviceContext dc(measure);
    const SIZE extent = dc.textExtent(text);
    const SIZE screen = screenSize();
    const int width = std::min<int>(extent.cx + 2 * kTextMargin, screen.cx);
    const int height = extent.cy + 4;
    // With a top of 10 and a height of 16, y is 10 - 2 - 16 = -8, so the tip goes below the
    // control instead.
    int y = anchor.top - kGap - height;
    if (y < 0) {
        y = anchor.bottom + kGap;
    }
    const int x = std::clamp<int>(anchor.left, 0, std::max<int>(0, screen.cx - width));
    // A tip taller than the screen would make the upper bound negative, which std::clamp does not
    // allow; the inner max keeps it at 0.
    y = std::clamp<int>(y, 0, std::max<int>(0, screen.cy - height));
    t_text = text;
    HWND tip = createWindow(WS_EX_TOPMOST, kToolTipClass, u"", WS_POPUP, x, y, width, height, owner, nullptr, nullptr,
                            nullptr);
    if (!tip) {
        t_text.clear();
        return nullptr;
    }
    // Set before the window shows, because tipProc() draws the text only for the window in t_tip.
    t_tip = tip;
    t_owner = owner;
    showWindow(tip, SW_SHOWNA);
    return tip;
}

void hideToolTip(HWND owner) {
    if (!t_tip || (owner && owner != t_owner)) {
        return;
    }
    // The record is cleared before the window is destroyed, so code run by the destruction already
    // finds no tip.
    HWND tip = t_tip;
    t_tip = nullptr;
    t_owner = nullptr;
    t_text.clear();
    if (isWindow(tip)) {
        destroyWindow(tip);
    }
}

HWND shownToolTip() { return t_tip && isWindow(t_tip) ? t_tip : nullptr; }

std::u16string shownToolTipText() { return shownToolTip() ? t_text : std::u16string(); }

}  // namespace plat::ui
