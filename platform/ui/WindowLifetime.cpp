// Creating and destroying windows, and the threads they belong to.

#include "platform/ui/Window.h"

#include <unistd.h>

#include <algorithm>

#include "platform/Error.h"
#include "platform/text/WideText.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/WindowDirectory.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/WindowTarget.h"

namespace plat::ui {

using namespace detail;

namespace {

// Creates windows and takes them apart in a fixed order. createWindow fills a record and enters it
// in the shared table before sending the creation messages, because delivery looks the handle up.
// destroyWindow marks the record, destroys owned windows, sends WM_DESTROY from the parent down,
// and then lets finishDestroy send WM_NCDESTROY from the children up and remove each record. When
// a thread ends, its windows are either destroyed one by one with messages or dropped without any.
void sendDestroyMessages(HWND window) {
    sendMessage(window, WM_DESTROY, 0, 0);
    for (HWND child : childWindows(window)) {
        sendDestroyMessages(child);
    }
}

// Children finish first, so a parent's record is still in the table when each child unlinks itself
// from it.
void finishDestroy(HWND window) {
    for (HWND child : childWindows(window)) {
        finishDestroy(child);
    }
    sendMessage(window, WM_NCDESTROY, 0, 0);
    // Looked up only after the message, because the window procedure has just run and may have
    // changed the table.
    auto record = find(window);
    if (!record) {
        return;
    }
    record->queue->dropTimersOf(window);
    if (threadWindows().focus == window) {
        threadWindows().focus = nullptr;
    }
    if (threadWindows().capture == window) {
        threadWindows().capture = nullptr;
    }
    auto& t = table();
    // Declared outside the locked block so that the window's state is destroyed at the end of the
    // function, after the mutex has been released.
    std::unique_ptr<WindowState> state;
    {
        std::lock_guard lock(t.mutex);
        if (auto parent = find(record->parent)) {
            auto& siblings = parent->children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
        }
        t.windows.erase(key(window));
        state = std::move(record->state);
    }
    removeFromTopLevel(window);
    layoutChanged();
}

}  // namespace

HWND createWindow(DWORD exStyle, const char16_t* classNameText, const char16_t* title, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
    ensureStandardClasses();
    auto& t = table();
    auto record = std::make_shared<WindowRecord>();
    {
        std::lock_guard lock(t.mutex);
        // Classes are looked up by their lowercase name, so the keys of this map must be
        // lowercase. A null name is looked up as an empty one.
        auto it = t.classes.find(wideToLower(classNameText ? std::u16string_view(classNameText) : u""));
        if (it == t.classes.end()) {
            setLastError(kErrClassNotFound);
            return nullptr;
        }
        record->windowClass = it->second;
    }
    auto parentRecord = parent ? find(parent) : nullptr;
    // Only a child needs a parent with a record; for a top-level window the handle is merely kept
    // as its owner.
    if ((style & WS_CHILD) && !parentRecord) {
        setLastError(kErrInvalidWindowHandle);
        return nullptr;
    }
    record->proc = record->windowClass->info.lpfnWndProc;
    record->text = title ? title : u"";
    record->style = style;
    record->exStyle = exStyle;
    record->instance = instance;
    // Rounds the extra bytes up to whole four-byte slots and counts a negative size as zero: 6
    // bytes give (6 + 3) / 4 = 2 slots.
    record->words.assign(static_cast<size_t>((std::max(record->windowClass->info.cbWndExtra, 0) + 3) / 4), 0);
    // The creating thread becomes the window's owner, and destroyWindow refuses calls from other
    // threads.
    record->queue = MessageQueue::current();
    record->thread = std::this_thread::get_id();
    if (style & WS_CHILD) {
        record->parent = parent;
        record->id = reinterpret_cast<UINT_PTR>(menuOrId);
    } else {
        // A top-level window may have an owner; an owned window is not a child.
        record->owner = parent;
        record->menu = menuOrId;
    }
    SIZE screen = screenSize();
    // A default x also resets y, whatever the caller passed. This comes before the size, which is
    // worked out from the final position.
    if (x == CW_USEDEFAULT) {
        x = 0;
        y = 0;
    }
    // A default width also replaces the height. On a 240 by 320 screen, a top-level window at 40,
    // 20 becomes 200 by 300, while a child becomes 0 by 0.
    if (width == CW_USEDEFAULT) {
        width = (style & WS_CHILD) ? 0 : screen.cx - x;
        height = (style & WS_CHILD) ? 0 : screen.cy - y;
    }
    record->rect = RECT{x, y, x + width, y + height};
    {
        std::lock_guard lock(t.mutex);
        // The process id above a 24-bit serial keeps handles of different processes apart. With
        // 64-bit pointers, process 1234 (0x4D2) and serial 5 give 0x4D2000005.
        uintptr_t value = (static_cast<uintptr_t>(static_cast<uint32_t>(getpid())) << 24) | (t.nextSerial++ & 0xFFFFFF);
        record->handle = reinterpret_cast<HWND>(value);
        t.windows[value] = record;
        // A child goes last among its siblings; a top-level window goes to the front of the list.
        if (parentRecord && (style & WS_CHILD)) {
            parentRecord->children.push_back(record->handle);
        } else {
            t.topLevel.insert(t.topLevel.begin(), record->handle);
        }
    }
    HWND window = record->handle;
    if (!(style & WS_CHILD)) {
        WindowDirectory::publish();
        layoutChanged();
    }

    CREATESTRUCT create;
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menuOrId;
    create.hwndParent = parent;
    create.x = x;
    create.y = y;
    create.cx = width;
    create.cy = height;
    create.style = static_cast<LONG>(style);
    create.lpszName = record->text.c_str();
    create.lpszClass = record->windowClass->name.c_str();
    create.dwExStyle = exStyle;
    // The creation messages get a copy of the title, because a handler that sets the window's text
    // reassigns record->text and could leave lpszName dangling.
    std::u16string nameCopy = record->text;
    create.lpszName = nameCopy.c_str();
    // A zero answer to WM_NCCREATE means WM_CREATE is not sent at all. The error is set after
    // destroyWindow so that nothing done during destruction can replace it.
    if (!sendMessage(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) ||
        sendMessage(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        destroyWindow(window);
        setLastError(kErrInvalidParameter);
        return nullptr;
    }
    // A handler may destroy the window and still report success, so the handle is checked before
    // it is used again.
    if (!isWindow(window)) {
        return nullptr;
    }
    sendMessage(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
    if (style & WS_VISIBLE) {
        invalidateRect(window, nullptr, TRUE);
        if (!(style & WS_CHILD)) {
            setActiveWindow(window);
        }
    }
    return window;
}

BOOL destroyWindow(HWND window) {
    auto record = findOrFail(window);
    if (!record) {
        return FALSE;
    }
    if (!isOwnThread(*record)) {
        setLastError(kErrWrongThread);
        return FALSE;
    }
    if (record->destroying) {
        return TRUE;
    }
    // Set before any message goes out, so a handler that calls destroyWindow on the same window
    // gets TRUE at once instead of starting over.
    record->destroying = true;
    // Owned windows go first.
    for (HWND owned : topLevelWindows()) {
        auto ownedRecord = find(owned);
        if (ownedRecord && ownedRecord->owner == window) {
            destroyWindow(owned);
        }
    }
    // Read before the messages go out, since their handlers may change the active window.
    bool wasActive = threadWindows().active == window;
    record->style &= ~static_cast<DWORD>(WS_VISIBLE);
    sendDestroyMessages(window);
    finishDestroy(window);
    if (wasActive) {
        // Cleared first, so the next window gets a null previous handle with its WM_ACTIVATE. An
        // owner that still exists is preferred to the thread's front window.
        threadWindows().active = nullptr;
        HWND next = frontWindowOfThread(window);
        if (record->owner && isWindow(record->owner)) {
            next = record->owner;
        }
        if (next) {
            setActiveWindow(next);
        }
    }
    return TRUE;
}
BOOL isWindow(HWND window) {
    auto target = resolveWindow(window);
    return target && target->exists() ? TRUE : FALSE;
}

bool isChildOf(HWND window, HWND ancestor) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // Follows parent links only, so owners do not count and a window is not a child of itself.
    for (auto record = find(window); record && record->parent; record = find(record->parent)) {
        if (record->parent == ancestor) {
            return true;
        }
    }
    return false;
}

std::thread::id windowThread(HWND window) {
    auto record = find(window);
    return record ? record->thread : std::thread::id();
}

void wakeWindowThread(HWND window) {
    if (auto record = find(window)) {
        record->queue->wake();
    }
}

bool callOnWindowThread(HWND window, std::function<void()> call) {
    auto record = find(window);
    return record && record->queue->callOnOwner(std::move(call));
}

void forgetWindowsOfThread(std::thread::id thread) {
    auto& t = table();
    // Keeps the records alive after they leave the table and, being declared outside the locked
    // block, releases them only once the mutex is free.
    std::vector<std::shared_ptr<WindowRecord>> dropped;
    {
        std::lock_guard lock(t.mutex);
        for (auto it = t.windows.begin(); it != t.windows.end();) {
            if (it->second->thread == thread) {
                dropped.push_back(it->second);
                it = t.windows.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& record : dropped) {
            t.topLevel.erase(std::remove(t.topLevel.begin(), t.topLevel.end(), record->handle), t.topLevel.end());
            // A parent dropped in the same pass is no longer found, so only parents that stay in
            // the table are updated.
            if (auto parent = find(record->parent)) {
                auto& siblings = parent->children;
                siblings.erase(std::remove(siblings.begin(), siblings.end(), record->handle), siblings.end());
            }
        }
    }
}

void destroyAllWindowsOfThread() {
    // The mutex is held only for the search, and the scan starts again after each destroyWindow,
    // since that call runs window procedures and changes the list. Skipping windows marked as
    // destroying keeps the same one from being picked twice.
    for (;;) {
        HWND victim = nullptr;
        {
            auto& t = table();
            std::lock_guard lock(t.mutex);
            for (HWND candidate : t.topLevel) {
                auto record = find(candidate);
                if (record && isOwnThread(*record) && !record->destroying) {
                    victim = candidate;
                    break;
                }
            }
        }
        if (!victim) {
            break;
        }
        destroyWindow(victim);
    }
    threadWindows().focus = threadWindows().active = threadWindows().capture = nullptr;
}

}  // namespace plat::ui
