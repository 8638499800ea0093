// Sending and posting messages to windows, the default window procedure,
// and the position and time of the message being handled.

#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/SystemColors.h"
#include "platform/ui/TimerClock.h"
#include "platform/ui/WindowDirectory.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/WindowTarget.h"

namespace plat::ui {

using namespace detail;

// Delivers messages by turning a handle into a target that sends or posts them. A broadcast goes
// to each local top-level window and then to foreign ones, and has no answer of its own to return.
// sendNotifyMessage calls straight into windows of the calling thread and posts to all others, so
// a broadcast send does not run another thread's window procedures directly. Messages that a
// window procedure leaves alone end in defWindowProc, which works on the window's record.
LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window == HWND_BROADCAST) {
        for (HWND top : topLevelWindows()) {
            sendNotifyMessage(top, message, wParam, lParam);
        }
        WindowDirectory::broadcastForeign(message, wParam, lParam);
        return 0;
    }
    auto target = resolveWindowOrFail(window);
    return target ? target->send(message, wParam, lParam) : 0;
}

BOOL postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window == HWND_BROADCAST) {
        for (HWND top : topLevelWindows()) {
            postMessage(top, message, wParam, lParam);
        }
        WindowDirectory::broadcastForeign(message, wParam, lParam);
        return TRUE;
    }
    MSG msg;
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = static_cast<DWORD>(TimerClock::now());
    // Takes the position last stored with setMessagePos, not a fresh reading of the pointer.
    msg.pt = threadWindows().messagePos;
    // Without a window the message goes to the calling thread's own queue.
    if (window == nullptr) {
        return MessageQueue::current()->post(msg) ? TRUE : FALSE;
    }
    auto target = resolveWindowOrFail(window);
    return target && target->post(msg) ? TRUE : FALSE;
}

BOOL sendNotifyMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto record = find(window);
    if (record && isOwnThread(*record)) {
        sendMessage(window, message, wParam, lParam);
        return TRUE;
    }
    return postMessage(window, message, wParam, lParam);
}

LRESULT callWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(window, message, wParam, lParam) : 0;
}

// Hands a notification back to the control that caused it. The control is lParam itself for
// WM_COMMAND and a field of the structure behind lParam for the other two. WM_COMMAND, for
// example, arrives as OCM_BASE + 0x0111, which keeps it apart from a command sent to the control
// itself. Other messages, and controls without a local record, give 0.
LRESULT reflectMessage(HWND parent, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)parent;
    HWND control = nullptr;
    if (message == WM_COMMAND) {
        control = reinterpret_cast<HWND>(lParam);
    } else if (message == WM_NOTIFY && lParam) {
        control = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
    } else if (message == WM_DRAWITEM && lParam) {
        control = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
    }
    if (!control || !find(control)) {
        return 0;
    }
    return sendMessage(control, OCM_BASE + message, wParam, lParam);
}

LRESULT copyTextForGetText(std::u16string_view text, WPARAM capacity, LPARAM buffer) {
    auto* out = reinterpret_cast<char16_t*>(buffer);
    if (!out || capacity == 0) {
        return 0;
    }
    // One place is kept for the terminator: five characters with a capacity of 4 are cut to three,
    // and 3 is returned.
    size_t count = std::min<size_t>(text.size(), capacity - 1);
    std::copy_n(text.begin(), count, out);
    out[count] = 0;
    return static_cast<LRESULT>(count);
}

LRESULT defWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto record = find(window);
    if (!record) {
        return 0;
    }
    switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_SETTEXT: {
        const auto* text = reinterpret_cast<const char16_t*>(lParam);
        {
            // The text is replaced under the mutex because findLocalWindow compares titles under
            // the same lock, possibly on another thread.
            std::lock_guard lock(table().mutex);
            record->text = text ? text : u"";
        }
        if (!(record->style & WS_CHILD)) {
            layoutChanged();
        }
        invalidateRect(window, nullptr, TRUE);
        return TRUE;
    }
    case WM_GETTEXT: return copyTextForGetText(record->text, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(record->text.size());
    case WM_CLOSE: destroyWindow(window); return 0;
    // Validating without painting is enough to stop nextWindowToPaint from picking this window
    // again.
    case WM_PAINT: validateRect(window, nullptr); return 0;
    case WM_ERASEBKGND: {
        auto* dc = reinterpret_cast<HDC>(wParam);
        // The class stores a colour index plus one, so 0 can mean no background: a value of 6
        // fills with system colour 5.
        uintptr_t background = record->windowClass->info.hbrBackground;
        if (!dc || background == 0) {
            return 0;
        }
        // record->rect is relative to the parent or the screen, so only its size is used and the
        // origin becomes 0, 0.
        RECT client{0, 0, record->rect.right - record->rect.left, record->rect.bottom - record->rect.top};
        dc->fillRect(client, gdi::sysColor(static_cast<int>(background) - 1));
        return 1;
    }
    case WM_SETFONT:
        record->font = wParam;
        // The low word of lParam says whether the window is to be redrawn at once with the new
        // font.
        if (LOWORD(static_cast<uintptr_t>(lParam))) {
            invalidateRect(window, nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT: return static_cast<LRESULT>(record->font);
    default: return 0;
    }
}

DWORD getMessagePos() {
    // Packs x into the low word and y into the high word, 16 bits each. An x of -1 becomes 0xFFFF,
    // so readers must sign-extend the halves.
    return MAKELONG(static_cast<WORD>(static_cast<int16_t>(threadWindows().messagePos.x)),
                    static_cast<WORD>(static_cast<int16_t>(threadWindows().messagePos.y)));
}

DWORD getMessageTime() { return threadWindows().messageTime; }

UINT getDoubleClickTime() { return 500; }

void setMessagePos(POINT screenPoint) { threadWindows().messagePos = screenPoint; }
void setMessageTime(DWORD time) { threadWindows().messageTime = time; }

}  // namespace plat::ui
