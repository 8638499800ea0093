/*
 * Turns a window into a drawing context on the image of its top-level window, and puts those
 * images together as the screen. beginPaint and getDC both go through contextFor and hand out a
 * raw context that the caller owns until endPaint or releaseDC deletes it. The recorder is kept
 * per thread and attached to a context when it is made, so setting one does not reach contexts
 * already handed out.
 */
#include "platform/ui/Painting.h"

#include <thread>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemColors.h"
#include "platform/text/WideText.h"
#include "platform/ui/MessageLoop.h"

namespace plat::ui {

namespace {

thread_local std::function<void(const std::string&)> t_recorder;

// The window's rectangle in its top-level window's image, and the part of it
// that its ancestors let show.
bool areaInTopLevel(HWND window, HWND top, RECT& area, RECT& visible) {
    RECT screen, topScreen;
    if (!getWindowRect(window, &screen) || !getWindowRect(top, &topScreen)) {
        return false;
    }
    // Example: a window at (130, 250) on the screen, in a top-level window at (100, 200), gets an
    // area that starts at (30, 50).
    area = gdi::offsetRect(screen, -topScreen.left, -topScreen.top);
    visible = area;
    // Only visible shrinks with each ancestor; area stays whole, so a child that sticks out of its
    // parent keeps its origin and is merely clipped.
    for (HWND ancestor = getParent(window); ancestor && (getWindowLong(window, GWL_STYLE) & WS_CHILD);
         ancestor = getParent(ancestor)) {
        RECT ancestorScreen;
        getWindowRect(ancestor, &ancestorScreen);
        visible = gdi::intersectRect(visible, gdi::offsetRect(ancestorScreen, -topScreen.left, -topScreen.top));
        if (ancestor == top) {
            break;
        }
    }
    return true;
}

std::unique_ptr<gdi::DeviceContext> contextFor(HWND window) {
    HWND top = topLevelAncestor(window);
    auto surface = top ? windowSurface(top) : nullptr;
    RECT area, visible;
    if (!surface || !areaInTopLevel(window, top, area, visible)) {
        return nullptr;
    }
    markWindowPainted(top);
    auto dc = std::make_unique<gdi::DeviceContext>(surface, area);
    // visible counts from the image's corner; taking off area's corner makes it count from the
    // window's own.
    dc->intersectClipRect(gdi::offsetRect(visible, -area.left, -area.top));
    if (t_recorder) {
        t_recorder("paint " + wideToUtf8(className(window)) + " " + std::to_string(getDlgCtrlID(window)) + " \"" +
                   wideToUtf8(windowText(window)) + "\"");
        dc->setRecorder(t_recorder);
    }
    return dc;
}

}  // namespace

HDC beginPaint(HWND window, PAINTSTRUCT* paint) {
    if (!paint) {
        return nullptr;
    }
    *paint = PAINTSTRUCT{};
    RECT update;
    getUpdateRect(window, &update, FALSE);
    RECT client;
    getClientRect(window, &client);
    paint->rcPaint = update.isEmpty() ? client : update;
    auto dc = contextFor(window);
    // Must follow getUpdateRect, which would otherwise find nothing to report. It comes before the
    // null check, so a window without a context does not stay invalid.
    validateRect(window, nullptr);
    if (!dc) {
        return nullptr;
    }
    // From here the context belongs to the caller; paint->hdc carries it to endPaint, which
    // deletes it.
    HDC raw = dc.release();
    if (!sendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(raw), 0)) {
        paint->fErase = TRUE;
    }
    paint->hdc = raw;
    return raw;
}

BOOL endPaint(HWND window, const PAINTSTRUCT* paint) {
    (void)window;
    if (paint) {
        delete paint->hdc;
    }
    return TRUE;
}

HDC getDC(HWND window) { return contextFor(window).release(); }

int releaseDC(HWND window, HDC dc) {
    (void)window;
    delete dc;
    return 1;
}

void setDrawingRecorder(std::function<void(const std::string&)> recorder) { t_recorder = std::move(recorder); }

std::vector<std::string> recordRepaint() {
    std::vector<std::string> lines;
    // Done before the recorder is set, so paints that were already pending do not show up in the
    // lines.
    runUntilIdle();
    setDrawingRecorder([&lines](const std::string& line) { lines.push_back(line); });
    for (HWND top : topLevelWindows()) {
        // The recorder is thread-local, so a window painted on another thread would add nothing.
        if (windowThread(top) == std::this_thread::get_id() && isWindowVisible(top)) {
            invalidateRect(top, nullptr, TRUE);
            updateWindow(top);
        }
    }
    // The recorder holds a reference to the local lines and must be gone before the function
    // returns.
    setDrawingRecorder(nullptr);
    return lines;
}

std::shared_ptr<gdi::Surface> captureScreen() {
    runUntilIdle();
    SIZE size = screenSize();
    auto screen = gdi::Surface::create(size.cx, size.cy, gdi::sysColor(gdi::COLOR_BACKGROUND));
    if (!screen) {
        return nullptr;
    }
    gdi::DeviceContext dc(screen);
    auto windows = topLevelWindows();
    // Walked in reverse so that the frontmost window is drawn last and covers the others.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (!isWindowVisible(*it)) {
            continue;
        }
        RECT place;
        getWindowRect(*it, &place);
        if (auto image = windowSurface(*it)) {
            dc.drawSurface(place.left, place.top, *image);
        }
    }
    return screen;
}

bool saveScreenshot(const std::filesystem::path& path) {
    auto screen = captureScreen();
    return screen && screen->savePng(path);
}

}  // namespace plat::ui
