#include "platform/ras/TerminalWindow.h"

#include <mutex>

#include "platform/clock/DeviceClock.h"
#include "platform/ras/RasTypes.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"

namespace plat::ras {

namespace {

constexpr char16_t kClassName[] = u"TermWnd";

// 0 while waiting, IDOK or IDCANCEL once answered.
LRESULT terminalProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        ui::setWindowLong(window, ui::GWL_USERDATA, LOWORD(wParam));
        return 0;
    }
    if (message == WM_CLOSE) {
        ui::setWindowLong(window, ui::GWL_USERDATA, IDCANCEL);
        return 0;
    }
    return ui::defWindowProc(window, message, wParam, lParam);
}

void registerClassOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        ui::WNDCLASS wc;
        wc.lpfnWndProc = terminalProcedure;
        wc.lpszClassName = kClassName;
        ui::registerClass(wc);
    });
}

}  // namespace

DWORD TerminalWindow::showAndWait(const std::atomic<bool>& stop, uint32_t limitMs) {
    registerClassOnce();
    HWND window =
        ui::createWindow(0, kClassName, u"Terminal", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    if (!window)
        return RAS_ERROR_USER_DISCONNECTION;
    uint64_t start = DeviceClock::nowMs();
    LONG_PTR answer = 0;
    while (!stop && answer == 0 && DeviceClock::nowMs() - start < limitMs) {
        MSG msg;
        bool any = false;
        while (ui::peekMessage(&msg, nullptr, 0, 0, ui::PM_REMOVE)) {
            any = true;
            ui::translateMessage(&msg);
            ui::dispatchMessage(&msg);
        }
        answer = ui::getWindowLong(window, ui::GWL_USERDATA);
        if (!any && answer == 0)
            DeviceClock::sleepMs(20);
    }
    ui::destroyWindow(window);
    return answer == IDOK ? DWORD(0) : DWORD(RAS_ERROR_USER_DISCONNECTION);
}

}  // namespace plat::ras
