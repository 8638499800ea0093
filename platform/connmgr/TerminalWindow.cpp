#include "platform/connmgr/TerminalWindow.h"

#include <mutex>
#include <thread>

#include "platform/connmgr/ConnectionTable.h"
#include "platform/ui/Window.h"

namespace plat::connmgr {

namespace {

using namespace plat::ui;

constexpr int kOkId = 1;
constexpr int kInputId = 100;
constexpr WPARAM kBackspace = 8;

HCONNECTION connectionOf(HWND window) { return HCONNECTION(getWindowLong(window, GWL_USERDATA)); }

void confirm(HWND window) {
    HCONNECTION connection = connectionOf(window);
    std::u16string typed = windowText(getDlgItem(window, kInputId));
    bool visible = isWindowVisible(window) != FALSE;
    ConnectionTable::update([&](ConnMgrState& state) {
        for (ConnectionRow& row : state.rows) {
            if (row.handle == connection) {
                row.terminalConfirmed = true;
                row.terminalVisibleAtConfirm = visible;
                row.terminalInput = typed;
            }
        }
    });
    destroyWindow(window);
}

LRESULT terminalProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == kOkId) {
        confirm(window);
        return 0;
    }
    return defWindowProc(window, message, wParam, lParam);
}

LRESULT inputProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR) {
        std::u16string text = windowText(window);
        if (wParam == kBackspace) {
            if (!text.empty())
                text.pop_back();
        } else {
            text += char16_t(wParam);
        }
        setWindowText(window, text);
        return 0;
    }
    return defWindowProc(window, message, wParam, lParam);
}

void registerClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASS terminal;
        terminal.lpfnWndProc = terminalProc;
        terminal.lpszClassName = kTerminalClass;
        registerClass(terminal);
        WNDCLASS input;
        input.lpfnWndProc = inputProc;
        input.lpszClassName = kTerminalControlClass;
        registerClass(input);
    });
}

}  // namespace

HWND TerminalWindow::open(HCONNECTION connection) {
    registerClasses();
    HWND window = createWindow(0, kTerminalClass, u"Terminal", WS_VISIBLE | WS_CAPTION, 0, 0, 240, 200, nullptr,
                               nullptr, nullptr, nullptr);
    if (!window)
        return nullptr;
    setWindowLong(window, GWL_USERDATA, LONG_PTR(connection));
    createWindow(0, u"static", u"Modem commands:", WS_CHILD | WS_VISIBLE, 4, 4, 232, 16, window, nullptr, nullptr,
                 nullptr);
    createWindow(0, kTerminalControlClass, u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 4, 24, 232, 120, window,
                 reinterpret_cast<HMENU>(uintptr_t(kInputId)), nullptr, nullptr);
    createWindow(0, u"button", u"OK", WS_CHILD | WS_VISIBLE, 80, 150, 80, 24, window,
                 reinterpret_cast<HMENU>(uintptr_t(kOkId)), nullptr, nullptr);
    return window;
}

void TerminalWindow::closeFor(HCONNECTION connection) {
    for (HWND window : topLevelWindows()) {
        if (className(window) != kTerminalClass || connectionOf(window) != connection)
            continue;
        if (windowThread(window) == std::this_thread::get_id())
            destroyWindow(window);
        else
            postMessage(window, WM_CLOSE, 0, 0);
    }
}

}  // namespace plat::connmgr
