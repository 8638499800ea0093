// Where windows lie: moving and sizing them, their rectangles, screen and
// client coordinates, the window under a point, and the screen's size.

#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/text/WideText.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/WindowTarget.h"

namespace plat::ui {

using namespace detail;

namespace {

// A child's place among its siblings is its place in the tab order. Only a
// sibling handle moves it (right after that sibling); any other value leaves
// the order as it is.
void placeChildAfter(const WindowRecord& record, HWND sibling) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto parent = find(record.parent);
    auto other = find(sibling);
    // The sibling must share this window's parent. The window itself is refused because it would
    // already be erased by the time its position is looked up.
    if (!parent || !other || sibling == record.handle || other->parent != record.parent) {
        return;
    }
    auto& children = parent->children;
    // Erasing comes before the search because it shifts positions. With children A, B, C, moving A
    // after B leaves B, C and then gives B, A, C.
    children.erase(std::remove(children.begin(), children.end(), record.handle), children.end());
    auto it = std::find(children.begin(), children.end(), sibling);
    children.insert(it == children.end() ? it : it + 1, record.handle);
}

// Group boxes and plain labels let taps through to what is under them.
bool isTransparentForHits(const WindowRecord& record) {
    // Lowercased so that the comparisons hold however the class name was written.
    auto name = wideToLower(record.windowClass->name);
    if (name == u"button") {
        return (record.style & BS_TYPEMASK) == BS_GROUPBOX;
    }
    if (name == u"static") {
        return !(record.style & SS_NOTIFY);
    }
    return false;
}

// Goes down one level per call and returns the parent itself when no child takes the point. The
// first match in sibling order wins, and hidden or transparent children are passed over.
HWND deepestChildAt(HWND parent, POINT clientPoint) {
    for (HWND child : childWindows(parent)) {
        auto record = find(child);
        if (!record || !(record->style & WS_VISIBLE) || !rectContains(record->rect, clientPoint) ||
            isTransparentForHits(*record)) {
            continue;
        }
        // Child rectangles are relative to the parent, so the point is shifted for the next level:
        // 50, 40 in a child at 30, 10 becomes 20, 30.
        POINT inner{clientPoint.x - record->rect.left, clientPoint.y - record->rect.top};
        return deepestChildAt(child, inner);
    }
    return parent;
}

}  // namespace

BOOL moveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    // The null handle equals HWND_TOP, so without SWP_NOZORDER each move would also raise a
    // top-level window.
    return setWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL setWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    auto record = findOrFail(window);
    if (!record) {
        return FALSE;
    }
    RECT old = record->rect;
    RECT now = old;
    // Moving keeps the size: a rectangle 10, 10, 60, 40 moved to 100, 50 becomes 100, 50, 150, 80.
    if (!(flags & SWP_NOMOVE)) {
        now.right = x + (old.right - old.left);
        now.bottom = y + (old.bottom - old.top);
        now.left = x;
        now.top = y;
    }
    // Done after the move, so the right and bottom edges are measured from the new corner.
    if (!(flags & SWP_NOSIZE)) {
        now.right = now.left + width;
        now.bottom = now.top + height;
    }
    record->rect = now;
    if (!(flags & SWP_NOZORDER) && (record->style & WS_CHILD)) {
        placeChildAfter(*record, insertAfter);
    }
    // Only top-level windows count towards the layout generation here.
    if (!(record->style & WS_CHILD)) {
        layoutChanged();
    }
    if (!(flags & SWP_NOZORDER) && !(record->style & WS_CHILD)) {
        // HWND_TOPMOST sets the flag and also raises the window, while HWND_NOTOPMOST only clears
        // the flag and leaves the order alone.
        if (insertAfter == HWND_TOPMOST) {
            record->exStyle |= WS_EX_TOPMOST;
        } else if (insertAfter == HWND_NOTOPMOST) {
            record->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
        }
        if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) {
            moveToFront(window);
        } else if (insertAfter == HWND_BOTTOM) {
            removeFromTopLevel(window);
            auto& t = table();
            std::lock_guard lock(t.mutex);
            t.topLevel.push_back(window);
        } else if (insertAfter != HWND_NOTOPMOST && find(insertAfter)) {
            // The window leaves the list before the search, so the position found is still right
            // for the insertion directly behind insertAfter.
            removeFromTopLevel(window);
            auto& t = table();
            std::lock_guard lock(t.mutex);
            auto it = std::find(t.topLevel.begin(), t.topLevel.end(), insertAfter);
            t.topLevel.insert(it == t.topLevel.end() ? it : it + 1, window);
        }
    }
    // If both flags are given, showing wins over hiding.
    if (flags & SWP_SHOWWINDOW) {
        showWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    } else if (flags & SWP_HIDEWINDOW) {
        showWindow(window, SW_HIDE);
    }
    // Compares sizes rather than flags, so WM_SIZE is sent only for a real change, and even when
    // SWP_NOREDRAW is set.
    bool sized = (now.right - now.left) != (old.right - old.left) || (now.bottom - now.top) != (old.bottom - old.top);
    if (sized) {
        sendMessage(window, WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(static_cast<WORD>(now.right - now.left), static_cast<WORD>(now.bottom - now.top)));
    }
    if (!(flags & SWP_NOREDRAW) && (sized || now.left != old.left || now.top != old.top)) {
        invalidateRect(window, nullptr, TRUE);
        // The old rectangle is already in the parent's client coordinates, so the parent can
        // repaint the area that the child has left.
        if (HWND parent = getParent(window); parent && (record->style & WS_CHILD)) {
            invalidateRect(parent, &old, TRUE);
        }
    }
    return TRUE;
}

BOOL getWindowRect(HWND window, RECT* out) {
    auto target = resolveWindowOrFail(window);
    return target ? target->windowRect(out) : FALSE;
}

BOOL getClientRect(HWND window, RECT* out) {
    auto target = resolveWindowOrFail(window);
    return target ? target->clientRect(out) : FALSE;
}

BOOL clientToScreen(HWND window, POINT* point) {
    // With an unknown window or a null point the call fails before anything is written.
    if (!find(window) || !point) {
        return FALSE;
    }
    POINT origin = screenOrigin(window);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL screenToClient(HWND window, POINT* point) {
    if (!find(window) || !point) {
        return FALSE;
    }
    POINT origin = screenOrigin(window);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

HWND windowFromPoint(POINT screenPoint) {
    // The list runs from front to back, so the first visible window that contains the point is the
    // one on top.
    for (HWND top : topLevelWindows()) {
        auto record = find(top);
        if (!record || !(record->style & WS_VISIBLE) || !rectContains(record->rect, screenPoint)) {
            continue;
        }
        POINT inner{screenPoint.x - record->rect.left, screenPoint.y - record->rect.top};
        return deepestChildAt(top, inner);
    }
    return nullptr;
}

HWND childWindowFromPoint(HWND parent, POINT clientPoint) {
    auto record = find(parent);
    if (!record) {
        return nullptr;
    }
    // Looks at direct children only and, unlike windowFromPoint, also returns hidden ones, group
    // boxes and labels.
    for (HWND child : childWindows(parent)) {
        auto childRecord = find(child);
        if (childRecord && rectContains(childRecord->rect, clientPoint)) {
            return child;
        }
    }
    RECT client;
    getClientRect(parent, &client);
    return rectContains(client, clientPoint) ? parent : nullptr;
}

SIZE screenSize() {
    auto& t = table();
    // The lock makes sure that both dimensions come from the same setScreenSize call.
    std::lock_guard lock(t.mutex);
    return t.screen;
}

void setScreenSize(SIZE size) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    t.screen = size;
}

}  // namespace plat::ui
