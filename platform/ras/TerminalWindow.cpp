/*
 * Runs a small modal-like terminal window whose answer travels through a heap object kept in the
 * window's user data. The window procedure turns OK, cancel and close into one answer, which takes
 * the object out of the window, calls the callback and destroys the window. If the window is
 * destroyed first, the object is freed without a call. The waiting variant opens the same window
 * and pumps messages until the callback has filled its result, the stop flag is set or time runs
 * out.
 */
#include "platform/ras/TerminalWindow.h"

#include <memory>
#include <mutex>
#include <optional>

#include "platform/clock/DeviceClock.h"
#include "platform/ras/RasTypes.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"

namespace plat::ras {

namespace {

constexpr WPARAM kBackspace = 8;

struct Pending {
    std::function<void(const TerminalAnswer&)> onAnswer;
};

// Hands the answer over once and destroys the window.
void answer(HWND window, bool confirmed) {
    auto* pending = reinterpret_cast<Pending*>(ui::getWindowLong(window, ui::GWL_USERDATA));
    if (!pending)
        return;
    // Cleared before the callback runs and the window goes: a nested answer then returns early,
    // and WM_DESTROY finds nothing left to delete. Otherwise the object would be freed twice.
    ui::setWindowLong(window, ui::GWL_USERDATA, 0);
    std::unique_ptr<Pending> owned(pending);
    TerminalAnswer result;
    result.confirmed = confirmed;
    // Visibility and text are read here because the window and its input control are gone after
    // destroyWindow.
    result.visibleAtAnswer = ui::isWindowVisible(window) != FALSE;
    result.typed = ui::windowText(ui::getDlgItem(window, kTerminalInputId));
    if (owned->onAnswer)
        owned->onAnswer(result);
    ui::destroyWindow(window);
}

LRESULT terminalProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        answer(window, LOWORD(wParam) == IDOK);
        return 0;
    }
    if (message == WM_CLOSE) {
        answer(window, false);
        return 0;
    }
    if (message == WM_DESTROY) {
        // Destroyed without an answer: nothing is handed over.
        delete reinterpret_cast<Pending*>(ui::getWindowLong(window, ui::GWL_USERDATA));
        ui::setWindowLong(window, ui::GWL_USERDATA, 0);
    }
    return ui::defWindowProc(window, message, wParam, lParam);
}

// Edits only at the end of the text: each WM_CHAR except backspace is appended, carriage returns
// included, which later separate the commands.
LRESULT inputProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR) {
        std::u16string text = ui::windowText(window);
        if (wParam == kBackspace) {
            if (!text.empty())
                text.pop_back();
        } else {
            text += char16_t(wParam);
        }
        ui::setWindowText(window, text);
        return 0;
    }
    return ui::defWindowProc(window, message, wParam, lParam);
}

void registerClasses() {
    // Class names are registered per process, so repeated or concurrent opens must not register
    // them again.
    static std::once_flag once;
    std::call_once(once, [] {
        ui::WNDCLASS terminal;
        terminal.lpfnWndProc = terminalProcedure;
        terminal.lpszClassName = kTerminalClass;
        ui::registerClass(terminal);
        ui::WNDCLASS input;
        input.lpfnWndProc = inputProcedure;
        input.lpszClassName = kTerminalControlClass;
        ui::registerClass(input);
    });
}

}  // namespace

HWND TerminalWindow::open(std::function<void(const TerminalAnswer&)> onAnswer) {
    registerClasses();
    HWND window = ui::createWindow(0, kTerminalClass, u"Terminal", WS_VISIBLE | WS_CAPTION, 0, 0, 240, 200, nullptr,
                                   nullptr, nullptr, nullptr);
    if (!window)
        return nullptr;
    // From here the window owns the object, and either answer or WM_DESTROY frees it.
    ui::setWindowLong(window, ui::GWL_USERDATA, LONG_PTR(new Pending{std::move(onAnswer)}));
    ui::createWindow(0, u"static", u"Modem commands:", WS_CHILD | WS_VISIBLE, 4, 4, 232, 16, window, nullptr, nullptr,
                     nullptr);
    ui::createWindow(0, kTerminalControlClass, u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 4, 24, 232, 120, window,
                     reinterpret_cast<HMENU>(uintptr_t(kTerminalInputId)), nullptr, nullptr);
    ui::createWindow(0, u"button", u"OK", WS_CHILD | WS_VISIBLE, 80, 150, 80, 24, window,
                     reinterpret_cast<HMENU>(uintptr_t(IDOK)), nullptr, nullptr);
    return window;
}

DWORD TerminalWindow::showAndWait(const std::atomic<bool>& stop, uint32_t limitMs, std::u16string* typed) {
    // Shared with the callback, which stores the answer while dispatchMessage runs in the loop
    // below.
    auto result = std::make_shared<std::optional<TerminalAnswer>>();
    HWND window = open([result](const TerminalAnswer& a) { *result = a; });
    if (!window)
        return RAS_ERROR_USER_DISCONNECTION;
    uint64_t start = DeviceClock::nowMs();
    // The limit is compared with elapsed time, so a limit of 0 skips the loop and ends as
    // unanswered.
    while (!stop && !*result && DeviceClock::nowMs() - start < limitMs) {
        MSG msg;
        bool any = false;
        while (ui::peekMessage(&msg, nullptr, 0, 0, ui::PM_REMOVE)) {
            any = true;
            ui::translateMessage(&msg);
            ui::dispatchMessage(&msg);
        }
        // Sleeps only when the queue was empty and no answer came, so a burst of messages is
        // handled without delay while an idle wait does not spin.
        if (!any && !*result)
            DeviceClock::sleepMs(20);
    }
    if (!*result) {
        // Unanswered, the window still exists; destroying it frees the pending object through
        // WM_DESTROY without calling the callback. An answered window has already destroyed
        // itself.
        ui::destroyWindow(window);
        return RAS_ERROR_USER_DISCONNECTION;
    }
    if (!(*result)->confirmed)
        return RAS_ERROR_USER_DISCONNECTION;
    if (typed)
        *typed = (*result)->typed;
    return 0;
}

}  // namespace plat::ras
