/*
 * Runs a real window on its own thread so that a test can watch other code ask it to close. The
 * constructor returns once the window exists; from then on the thread pumps messages until the
 * window is gone, and the destructor ends it if needed and joins. Whether WM_CLOSE is obeyed is
 * kept in the window's extra bytes, while the count of close requests is shared by every window of
 * the process.
 */
#include "tests/deploy/sync/ProgramWindow.h"

#include <atomic>
#include <future>
#include <mutex>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"

namespace velmora::test {

namespace {

// Posted by the destructor, because a window can be destroyed only by the thread that created it.
// It works on stubborn windows too.
constexpr UINT kDestroyNow = WM_USER + 77;
// Byte offset into the four extra bytes reserved by cbWndExtra; a nonzero value there makes the
// window ignore WM_CLOSE.
constexpr int kStubbornWord = 0;
std::atomic<int> g_closeRequests{0};

LRESULT programProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        ++g_closeRequests;
        if (plat::ui::getWindowLong(window, kStubbornWord)) {
            return 0;
        }
    }
    if (message == kDestroyNow) {
        plat::ui::destroyWindow(window);
        return 0;
    }
    return plat::ui::defWindowProc(window, message, wParam, lParam);
}

void registerClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const char16_t* name : {ProgramWindow::kBrowserClass, ProgramWindow::kPlainClass}) {
            plat::ui::WNDCLASS windowClass;
            windowClass.lpfnWndProc = programProc;
            windowClass.cbWndExtra = 4;
            windowClass.lpszClassName = name;
            plat::ui::registerClass(windowClass);
        }
    });
}

}  // namespace

ProgramWindow::ProgramWindow(const char16_t* className, const char16_t* title, bool closable) {
    registerClasses();
    std::promise<HWND> made;
    auto ready = made.get_future();
    // Capturing the local promise by reference relies on the constructor waiting for the handle
    // below.
    thread_ = std::thread([&made, className, title, closable] {
        HWND window =
            plat::ui::createWindow(0, className, title, WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
        plat::ui::setWindowLong(window, kStubbornWord, closable ? 0 : 1);
        made.set_value(window);
        plat::ui::runModalLoop([window] { return !plat::ui::isWindow(window); });
        plat::ui::destroyAllWindowsOfThread();
    });
    window_ = ready.get();
}

ProgramWindow::~ProgramWindow() {
    if (isOpen()) {
        plat::ui::postMessage(window_, kDestroyNow, 0, 0);
    }
    thread_.join();
}

bool ProgramWindow::isOpen() const { return plat::ui::isWindow(window_); }

// Since the count is never reset, compare it with an earlier reading.
int ProgramWindow::closeRequests() const { return g_closeRequests.load(); }

}  // namespace velmora::test
