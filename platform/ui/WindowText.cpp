// A window's text, through WM_SETTEXT and WM_GETTEXT or as it keeps it.

#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/ui/WindowTable.h"

namespace plat::ui {

using namespace detail;

BOOL setWindowText(HWND window, std::u16string_view text) {
    // The view need not end in a NUL, yet the message carries a bare pointer, so a terminated copy
    // is made that lives until sendMessage returns.
    std::u16string copy(text);
    return sendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str())) ? TRUE : FALSE;
}

// Reads the record under the table's lock and sends no message, so no window procedure runs; an
// unknown window gives an empty string.
std::u16string storedWindowText(HWND window) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto record = find(window);
    return record ? record->text : std::u16string();
}

int getWindowText(HWND window, char16_t* buffer, int capacity) {
    if (!buffer || capacity <= 0) {
        return 0;
    }
    // Terminated before the message goes out, so a window procedure that writes nothing leaves an
    // empty string.
    buffer[0] = 0;
    return static_cast<int>(
        sendMessage(window, WM_GETTEXT, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(buffer)));
}

int getWindowTextLength(HWND window) { return static_cast<int>(sendMessage(window, WM_GETTEXTLENGTH, 0, 0)); }

std::u16string windowText(HWND window) {
    int length = getWindowTextLength(window);
    // One unit more than the length, for the terminator: a length of 5 asks with a capacity of 6,
    // and the resize below cuts back to the count copied.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    int copied = getWindowText(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(copied, 0)));
    return text;
}

}  // namespace plat::ui
