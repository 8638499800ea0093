// Window longs: a window's procedure, ids, styles, user data and words.

#include "platform/ui/Window.h"

#include "platform/Error.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/WindowTarget.h"

namespace plat::ui {

using namespace detail;

// Reads go through a resolved target, while writes need a record in the local table and return the
// value they replace. Named indexes set fields of the record; other indexes address the extra
// words that createWindow sized from the class.
LONG_PTR getWindowLong(HWND window, int index) {
    auto target = resolveWindowOrFail(window);
    return target ? target->readLong(index) : 0;
}

LONG_PTR setWindowLong(HWND window, int index, LONG_PTR value) {
    auto record = findOrFail(window);
    if (!record) {
        return 0;
    }
    LONG_PTR previous = getWindowLong(window, index);
    switch (index) {
    case GWL_WNDPROC: record->proc = reinterpret_cast<WNDPROC>(value); return previous;
    case GWL_HINSTANCE: record->instance = reinterpret_cast<HINSTANCE>(value); return previous;
    case GWL_HWNDPARENT: record->owner = reinterpret_cast<HWND>(value); return previous;
    case GWL_ID: record->id = static_cast<UINT_PTR>(value); return previous;
    case GWL_STYLE:
        record->style = static_cast<DWORD>(value);
        invalidateRect(window, nullptr, TRUE);
        return previous;
    case GWL_EXSTYLE:
        record->exStyle = static_cast<DWORD>(value);
        layoutChanged();
        return previous;
    case GWL_USERDATA: record->userData = value; return previous;
    default: break;
    }
    // Extra words are addressed by byte offset in steps of four: offset 8 is slot 2, which exists
    // only if the class asked for at least 9 extra bytes. The test for a negative index matters
    // because the cast turns it into a huge slot number.
    size_t slot = static_cast<size_t>(index) / 4;
    if (index < 0 || index % 4 != 0 || slot >= record->words.size()) {
        setLastError(kErrInvalidParameter);
        return 0;
    }
    record->words[slot] = value;
    return previous;
}

}  // namespace plat::ui
