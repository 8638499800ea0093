/*
 * Implements windows in-process: a table of classes and window records, and the calls that create,
 * message, move, paint and destroy them. createWindow enters a record in the table and then talks
 * to the window procedure; sendMessage calls that procedure directly on the window's own thread,
 * and passes through the record's MessageQueue from others. Handles of other processes are passed
 * to WindowDirectory. invalidateRect collects an update area, nextWindowToPaint finds it and
 * updateWindow sends the paint. One recursive mutex guards the table, while focus, activation and
 * capture are kept per thread.
 */
#include "platform/ui/Window.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/Error.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemColors.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/text/WideText.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/ScrollBars.h"
#include "platform/ui/TimerClock.h"
#include "platform/ui/WindowDirectory.h"

namespace plat::ui {

namespace {

constexpr DWORD kErrClassNotFound = 1407;
constexpr DWORD kErrClassAlreadyExists = 1410;
constexpr DWORD kErrInvalidWindowHandle = 1400;
constexpr DWORD kErrWrongThread = 1408;  // a window can only be destroyed by its thread

// Held by shared pointer from the table and from each window made of the class, so unregistering a
// class leaves its existing windows with a valid procedure and name. info.lpszClassName points
// into name, so the two must stay together.
struct ClassRecord {
    WNDCLASS info;
    std::u16string name;
};

// Everything known about one window. find hands out shared pointers, so code that holds a record
// across a message can still read it after the window has been destroyed and dropped from the
// table; being able to read it does not mean that the window still exists.
struct WindowRecord {
    HWND handle = nullptr;
    std::shared_ptr<ClassRecord> windowClass;
    WNDPROC proc = nullptr;
    std::u16string text;
    std::atomic<DWORD> style{0};  // shown, hidden or enabled from any thread
    DWORD exStyle = 0;
    HWND parent = nullptr;
    // Set for top-level windows from the parent argument of createWindow. Owned windows are
    // destroyed with their owner but are not in its children list.
    HWND owner = nullptr;
    RECT rect;  // in the parent's client coordinates; screen coordinates for top-level windows
    UINT_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    // The class's extra bytes, one slot for every four bytes. Byte offset 8 is slot 2, and a slot
    // holds a whole LONG_PTR.
    std::vector<LONG_PTR> words;
    // The queue of the thread that made the window; messages, timers and repaint wake-ups from
    // other threads go through it.
    std::shared_ptr<MessageQueue> queue;
    std::thread::id thread;
    // The order matters: it is the tab order, and hit tests take the first match from the front.
    std::vector<HWND> children;
    // Set once by destroyWindow and not cleared, so that a handler calling destroyWindow on the
    // same window again does not start a second teardown.
    bool destroying = false;
    // The update region: any thread may invalidate a window, so these three
    // are read and written under the table's mutex.
    bool invalid = false;
    bool erase = false;
    // Has a meaning only while invalid is true; validateRect leaves the old value in place.
    RECT invalidRect;
    HMENU menu = nullptr;
    uintptr_t font = 0;
    std::unique_ptr<WindowState> state;
    // Indexed directly by SB_HORZ and SB_VERT, so callers must rule out other bar values first.
    SCROLLINFO scroll[2];
    // Made on demand by windowSurface and replaced when the window's size has changed.
    std::shared_ptr<gdi::Surface> surface;
    uint64_t painted = 0;  // grows whenever a context for drawing into it (or a child) is handed out
};

struct Table {
    // Recursive because many functions lock it and then call find, which locks it again.
    std::recursive_mutex mutex;
    std::unordered_map<uintptr_t, std::shared_ptr<WindowRecord>> windows;
    std::map<std::u16string, std::shared_ptr<ClassRecord>> classes;  // lower-case names
    std::vector<HWND> topLevel;                                      // front first
    uint32_t nextSerial = 1;
    // The size used until setScreenSize is called; createWindow takes default sizes for top-level
    // windows from it.
    SIZE screen{240, 320};
};

Table& table() {
    // Allocated once and not freed, so the table is still there for code that runs while static
    // objects are being destroyed.
    static auto* t = new Table();
    return *t;
}

// Grows whenever a top-level window appears, goes, moves, shows or hides,
// changes its title or comes to the front: the device screen lays out again.
std::atomic<uint64_t> g_layoutGeneration{1};

// Relaxed order is enough for a counter that is compared with an earlier value; it does not
// publish the window data itself, which needs the mutex.
void layoutChanged() { g_layoutGeneration.fetch_add(1, std::memory_order_relaxed); }

// Each thread has its own focus, active window and capture. A call from another thread sees and
// changes that thread's values, not those of the window's thread.
thread_local HWND t_focus = nullptr;
thread_local HWND t_active = nullptr;
thread_local HWND t_capture = nullptr;
thread_local POINT t_messagePos;
thread_local DWORD t_messageTime = 0;

uintptr_t key(HWND window) { return reinterpret_cast<uintptr_t>(window); }

// Leaves the last error alone, so it suits probing. The lock ends with this call: it protects the
// lookup, not later access to the record's fields.
std::shared_ptr<WindowRecord> find(HWND window) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.windows.find(key(window));
    if (it == t.windows.end()) {
        return nullptr;
    }
    return it->second;
}

std::shared_ptr<WindowRecord> findOrFail(HWND window) {
    auto record = find(window);
    if (!record) {
        setLastError(kErrInvalidWindowHandle);
    }
    return record;
}

bool isOwnThread(const WindowRecord& record) { return record.thread == std::this_thread::get_id(); }

// The right and bottom edges lie outside, so a point on the border between two adjoining windows
// belongs to just one of them.
bool rectContains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The window's top-left corner in screen coordinates.
POINT screenOrigin(HWND window) {
    POINT origin;
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // Adds up the offsets to the first window without WS_CHILD. A button at (10, 20) in a pane at
    // (0, 30) of a top-level window at (5, 40) has its corner at (15, 90).
    for (auto record = find(window); record; record = find(record->parent)) {
        origin.x += record->rect.left;
        origin.y += record->rect.top;
        if (!(record->style & WS_CHILD)) {
            break;
        }
    }
    return origin;
}

void removeFromTopLevel(HWND window) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    t.topLevel.erase(std::remove(t.topLevel.begin(), t.topLevel.end(), window), t.topLevel.end());
}

// A child's place among its siblings is its place in the tab order. Only a
// sibling handle moves it (right after that sibling); any other value leaves
// the order as it is.
void placeChildAfter(const WindowRecord& record, HWND sibling) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto parent = find(record.parent);
    auto other = find(sibling);
    // Refuses a sibling that is the window itself or has another parent. Special values such as
    // HWND_TOP are not in the table and so end here too.
    if (!parent || !other || sibling == record.handle || other->parent != record.parent) {
        return;
    }
    auto& children = parent->children;
    children.erase(std::remove(children.begin(), children.end(), record.handle), children.end());
    // Searches after the erase, since that shifts the positions. Placing A after B in A, B, C
    // first leaves B, C and then gives B, A, C.
    auto it = std::find(children.begin(), children.end(), sibling);
    children.insert(it == children.end() ? it : it + 1, record.handle);
}

void moveToFront(HWND window) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto it = std::find(t.topLevel.begin(), t.topLevel.end(), window);
    // A child window is not in the top-level list, so for it this does nothing and the layout
    // counter stays as it is.
    if (it == t.topLevel.end()) {
        return;
    }
    t.topLevel.erase(it);
    t.topLevel.insert(t.topLevel.begin(), window);
    layoutChanged();
}

// The front-most visible, enabled top-level window of the calling thread, other than `except`.
HWND frontWindowOfThread(HWND except) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    for (HWND candidate : t.topLevel) {
        // Only windows of the calling thread qualify, because setActiveWindow refuses the others.
        // A window being destroyed is skipped so that activation does not return to it.
        auto record = find(candidate);
        if (candidate != except && record && !record->destroying && isOwnThread(*record) &&
            (record->style & WS_VISIBLE) && !(record->style & WS_DISABLED)) {
            return candidate;
        }
    }
    return nullptr;
}

void sendDestroyMessages(HWND window) {
    // Parents hear WM_DESTROY before their children, and the whole tree is still in the table
    // meanwhile, so a handler can still reach its child controls. childWindows returns a copy,
    // which keeps the loop valid when a handler changes the list.
    sendMessage(window, WM_DESTROY, 0, 0);
    for (HWND child : childWindows(window)) {
        sendDestroyMessages(child);
    }
}

void finishDestroy(HWND window) {
    // Works from the bottom up: children leave the table before their parent receives
    // WM_NCDESTROY, the last message sent here before the record is dropped.
    for (HWND child : childWindows(window)) {
        finishDestroy(child);
    }
    sendMessage(window, WM_NCDESTROY, 0, 0);
    // Looked up after the message because its handler may have led to the record's removal
    // already.
    auto record = find(window);
    if (!record) {
        return;
    }
    record->queue->dropTimersOf(window);
    if (t_focus == window) {
        t_focus = nullptr;
    }
    if (t_capture == window) {
        t_capture = nullptr;
    }
    auto& t = table();
    // Declared outside the locked block so that the moved-out state is destroyed when the function
    // returns, after the mutex is released. A destructor of a WindowState can therefore take its
    // time or call back without holding up the table.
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

int clampScrollPos(const SCROLLINFO& info, int pos) {
    // The last position is the one where the final page just fits. With nMin 0, nMax 99 and nPage
    // 10 it is 99 - 9 = 90, so 95 becomes 90. A page of 0 or 1 allows the full range; a page
    // larger than the range leaves nMin.
    int maxPos = info.nMax - std::max<int>(static_cast<int>(info.nPage) - 1, 0);
    return std::max(info.nMin, std::min(pos, std::max(maxPos, info.nMin)));
}

}  // namespace

// ---- classes -------------------------------------------------------------

ATOM registerClass(const WNDCLASS& windowClass) {
    if (!windowClass.lpszClassName || !windowClass.lpfnWndProc) {
        setLastError(kErrInvalidParameter);
        return 0;
    }
    auto record = std::make_shared<ClassRecord>();
    record->info = windowClass;
    record->name = windowClass.lpszClassName;
    // The caller's name may be a temporary buffer, so the stored structure is pointed at the
    // record's own copy.
    record->info.lpszClassName = record->name.c_str();
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // Keys are lower case, which makes class names case-insensitive; the record keeps the spelling
    // it was registered with.
    auto name = wideToLower(record->name);
    if (t.classes.count(name)) {
        setLastError(kErrClassAlreadyExists);
        return 0;
    }
    t.classes[name] = record;
    return static_cast<ATOM>(0xC000 + t.classes.size());
}

BOOL unregisterClass(std::u16string_view className) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // Removes the name from further lookups. Windows of the class go on working through their own
    // shared pointer to it.
    return t.classes.erase(wideToLower(className)) ? TRUE : FALSE;
}

BOOL getClassInfo(std::u16string_view className, WNDCLASS* out) {
    // The built-in classes are set up first, so asking for one works before a window has been
    // created.
    ensureStandardClasses();
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.classes.find(wideToLower(className));
    if (it == t.classes.end()) {
        setLastError(kErrClassNotFound);
        return FALSE;
    }
    // With a null out this is a plain test for existence. The copied lpszClassName points into the
    // class record and holds only as long as that record lives.
    if (out) {
        *out = it->second->info;
    }
    return TRUE;
}

std::u16string className(HWND window) {
    auto record = find(window);
    if (!record && isForeignWindow(window)) {
        return WindowDirectory::foreignClassName(window);
    }
    return record ? record->windowClass->name : std::u16string();
}

int getClassName(HWND window, char16_t* buffer, int capacity) {
    auto name = className(window);
    if (!buffer || capacity <= 0 || name.empty()) {
        return 0;
    }
    copyToField(buffer, static_cast<size_t>(capacity), name);
    // Returns the number of characters that fit, without the terminator: a name of 6 characters in
    // a buffer of 5 gives 4.
    return static_cast<int>(std::min<size_t>(name.size(), static_cast<size_t>(capacity - 1)));
}

// ---- creation and destruction -------------------------------------------

HWND createWindow(DWORD exStyle, const char16_t* classNameText, const char16_t* title, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
    ensureStandardClasses();
    auto& t = table();
    auto record = std::make_shared<WindowRecord>();
    {
        std::lock_guard lock(t.mutex);
        auto it = t.classes.find(wideToLower(classNameText ? std::u16string_view(classNameText) : u""));
        if (it == t.classes.end()) {
            setLastError(kErrClassNotFound);
            return nullptr;
        }
        record->windowClass = it->second;
    }
    auto parentRecord = parent ? find(parent) : nullptr;
    // A child needs a parent in this process's table; a foreign or unknown handle fails. For a
    // top-level window the parent argument merely becomes the owner and is not checked.
    if ((style & WS_CHILD) && !parentRecord) {
        setLastError(kErrInvalidWindowHandle);
        return nullptr;
    }
    record->proc = record->windowClass->info.lpfnWndProc;
    record->text = title ? title : u"";
    record->style = style;
    record->exStyle = exStyle;
    record->instance = instance;
    // Rounds the extra bytes up to whole slots: 6 bytes give (6 + 3) / 4 = 2, and a negative count
    // is taken as 0.
    record->words.assign(static_cast<size_t>((std::max(record->windowClass->info.cbWndExtra, 0) + 3) / 4), 0);
    // The creating thread becomes the window's thread for good: its queue serves the window, and
    // destroyWindow refuses callers from other threads.
    record->queue = MessageQueue::current();
    record->thread = std::this_thread::get_id();
    // menuOrId has two meanings: the control id for a child, the menu handle for a top-level
    // window.
    if (style & WS_CHILD) {
        record->parent = parent;
        record->id = reinterpret_cast<UINT_PTR>(menuOrId);
    } else {
        // A top-level window may have an owner; an owned window is not a child.
        record->owner = parent;
        record->menu = menuOrId;
    }
    SIZE screen = screenSize();
    // A default x puts y at 0 as well, whatever y was passed.
    if (x == CW_USEDEFAULT) {
        x = 0;
        y = 0;
    }
    if (width == CW_USEDEFAULT) {
        // A top-level window of default size reaches from its corner to the screen's far edges: at
        // x 40 on a screen 240 wide it is 200 wide. A child starts empty until it is placed.
        width = (style & WS_CHILD) ? 0 : screen.cx - x;
        height = (style & WS_CHILD) ? 0 : screen.cy - y;
    }
    record->rect = RECT{x, y, x + width, y + height};
    {
        std::lock_guard lock(t.mutex);
        // The process id sits above the low 24 bits and a serial number inside them: process 0x4D2
        // with serial 1 gives 0x4D2000001. isForeignWindow relies on this to tell whose window a
        // handle is, and takes values below 1 << 24 as no window of another process.
        uintptr_t value = (static_cast<uintptr_t>(static_cast<uint32_t>(getpid())) << 24) | (t.nextSerial++ & 0xFFFFFF);
        record->handle = reinterpret_cast<HWND>(value);
        t.windows[value] = record;
        // A new child goes last in the tab order, while a new top-level window goes in front of
        // the others.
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

    // The record is in the table before the first message, so handlers of WM_NCCREATE and
    // WM_CREATE can already use the handle with the other calls here.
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
    // A creation handler may set the window's text, which can reallocate record->text. The
    // separate copy keeps lpszName valid through both messages.
    std::u16string nameCopy = record->text;
    create.lpszName = nameCopy.c_str();
    // A window procedure refuses creation with 0 for WM_NCCREATE or -1 for WM_CREATE. The error is
    // set after destroyWindow, so that calls made during the teardown do not overwrite it.
    if (!sendMessage(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) ||
        sendMessage(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        destroyWindow(window);
        setLastError(kErrInvalidParameter);
        return nullptr;
    }
    // The handlers may have destroyed the window while still answering that creation succeeded.
    if (!isWindow(window)) {
        return nullptr;
    }
    // Tells the window its first size, so that a layout written for WM_SIZE also runs once at
    // creation, before the first paint is asked for.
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
    // Reached when a handler destroys the window again during its own teardown; the outer call
    // finishes the work.
    if (record->destroying) {
        return TRUE;
    }
    record->destroying = true;
    // Owned windows go first.
    for (HWND owned : topLevelWindows()) {
        auto ownedRecord = find(owned);
        // Compares owners on a copy of the list, since every destruction changes the original. An
        // owned window of another thread stays, as the nested call refuses it.
        if (ownedRecord && ownedRecord->owner == window) {
            destroyWindow(owned);
        }
    }
    // Noted before the messages go out, because handlers may change the active window during the
    // teardown.
    bool wasActive = t_active == window;
    // Hides the window without WM_SHOWWINDOW. As isWindowVisible looks at the ancestors, its
    // children stop counting as visible as well and no longer get painted.
    record->style &= ~static_cast<DWORD>(WS_VISIBLE);
    // Two passes: WM_DESTROY goes through the whole tree first, and then finishDestroy removes it.
    // Merging them would let a later handler find its relatives gone.
    sendDestroyMessages(window);
    finishDestroy(window);
    if (wasActive) {
        t_active = nullptr;
        HWND next = frontWindowOfThread(window);
        // A surviving owner is preferred to the front-most window of the thread, so closing a
        // dialog returns to the window that opened it.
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
    auto record = find(window);
    if (record) {
        return TRUE;
    }
    return isForeignWindow(window) && WindowDirectory::foreignWindowExists(window) ? TRUE : FALSE;
}

bool isChildOf(HWND window, HWND ancestor) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // Follows parents, not owners, and starts above the window itself: a window is not its own
    // child, and an owned dialog is not a child of its owner.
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
    // Holds the last references until the lock has been released, so that window states and
    // surfaces are destroyed outside it. No messages are sent on this path; the windows just leave
    // the table and their parents' lists.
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
            if (auto parent = find(record->parent)) {
                auto& siblings = parent->children;
                siblings.erase(std::remove(siblings.begin(), siblings.end(), record->handle), siblings.end());
            }
        }
    }
}

void destroyAllWindowsOfThread() {
    for (;;) {
        // Starts the search again after each destruction, because that may take owned windows
        // along or let handlers change the list. Windows already being destroyed are skipped, or
        // the loop would pick the same one for ever.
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
    t_focus = t_active = t_capture = nullptr;
}

// ---- messages ------------------------------------------------------------

LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window == HWND_BROADCAST) {
        // A broadcast collects no answers: windows of this thread are called at once, while the
        // rest are posted to, so one busy window does not hold up the sender.
        for (HWND top : topLevelWindows()) {
            sendNotifyMessage(top, message, wParam, lParam);
        }
        WindowDirectory::broadcastForeign(message, wParam, lParam);
        return 0;
    }
    auto record = find(window);
    if (!record) {
        if (isForeignWindow(window)) {
            return WindowDirectory::sendForeign(window, message, wParam, lParam);
        }
        setLastError(kErrInvalidWindowHandle);
        return 0;
    }
    // The window procedure must run on the window's own thread, so the queue carries the call over
    // there.
    if (!isOwnThread(*record)) {
        return record->queue->sendFromOtherThread(window, message, wParam, lParam);
    }
    // On the window's own thread this is a plain nested call that returns the procedure's answer.
    // The mutex is not held by this function, and the local record pointer keeps the record alive
    // even if the procedure destroys the window.
    WNDPROC proc = record->proc;
    return proc ? proc(window, message, wParam, lParam) : 0;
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
    // Time and position are stamped when the message is posted, not when it is read. The position
    // is the calling thread's own message position.
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = static_cast<DWORD>(TimerClock::now());
    msg.pt = t_messagePos;
    // Without a window the message goes to the calling thread's own queue.
    if (window == nullptr) {
        return MessageQueue::current()->post(msg) ? TRUE : FALSE;
    }
    auto record = find(window);
    if (!record) {
        if (isForeignWindow(window)) {
            return WindowDirectory::postForeign(window, message, wParam, lParam) ? TRUE : FALSE;
        }
        setLastError(kErrInvalidWindowHandle);
        return FALSE;
    }
    if (message == WM_QUIT) {
        // WM_QUIT posted to a window ends its thread's message loop.
        record->queue->postQuit(static_cast<int>(wParam));
        return TRUE;
    }
    return record->queue->post(msg) ? TRUE : FALSE;
}

BOOL sendNotifyMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto record = find(window);
    // Runs at once on the window's own thread; otherwise the message is posted and the caller gets
    // no answer and does not wait. Pointers in the parameters must then outlive this call.
    if (record && isOwnThread(*record)) {
        sendMessage(window, message, wParam, lParam);
        return TRUE;
    }
    return postMessage(window, message, wParam, lParam);
}

LRESULT callWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // For a procedure that replaced another through GWL_WNDPROC: it passes on to the one it
    // replaced, whereas sendMessage would call the replacement again.
    return proc ? proc(window, message, wParam, lParam) : 0;
}

LRESULT reflectMessage(HWND parent, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)parent;
    HWND control = nullptr;
    // The control's handle sits in a different place for each message: in lParam itself for
    // WM_COMMAND, in the structure it points to for the other two. Other messages leave control
    // null and are answered with 0.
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
    // Adding OCM_BASE lets the control tell its own reflected notification from a message of the
    // same number that is addressed to it.
    return sendMessage(control, OCM_BASE + message, wParam, lParam);
}

LRESULT copyTextForGetText(std::u16string_view text, WPARAM capacity, LPARAM buffer) {
    auto* out = reinterpret_cast<char16_t*>(buffer);
    if (!out || capacity == 0) {
        return 0;
    }
    // Keeps one place for the terminator: 12 characters into a capacity of 8 copies 7, writes the
    // zero at index 7 and returns 7.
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
    // Must be non-zero, since createWindow takes 0 as a refusal and would destroy the window.
    case WM_NCCREATE: return TRUE;
    case WM_SETTEXT: {
        const auto* text = reinterpret_cast<const char16_t*>(lParam);
        {
            // storedWindowText and findLocalWindow read the text under the same mutex from other
            // threads, so the string must not change while they copy or compare it.
            std::lock_guard lock(table().mutex);
            record->text = text ? text : u"";
        }
        // The title of a top-level window is part of the screen layout, so changing it counts as a
        // layout change.
        if (!(record->style & WS_CHILD)) {
            layoutChanged();
        }
        invalidateRect(window, nullptr, TRUE);
        return TRUE;
    }
    case WM_GETTEXT: return copyTextForGetText(record->text, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(record->text.size());
    case WM_CLOSE: destroyWindow(window); return 0;
    // Clears the update area even though nothing is drawn; otherwise nextWindowToPaint would go on
    // naming this window.
    case WM_PAINT: validateRect(window, nullptr); return 0;
    case WM_ERASEBKGND: {
        auto* dc = reinterpret_cast<HDC>(wParam);
        uintptr_t background = record->windowClass->info.hbrBackground;
        // A background of 0 means the class has none, and the answer 0 says that nothing was
        // erased. Other values are a system colour index plus one.
        if (!dc || background == 0) {
            return 0;
        }
        RECT client{0, 0, record->rect.right - record->rect.left, record->rect.bottom - record->rect.top};
        dc->fillRect(client, gdi::sysColor(static_cast<int>(background) - 1));
        return 1;
    }
    case WM_SETFONT:
        record->font = wParam;
        // The low word of lParam is the caller's wish to have the window drawn again with the new
        // font.
        if (LOWORD(static_cast<uintptr_t>(lParam))) {
            invalidateRect(window, nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT: return static_cast<LRESULT>(record->font);
    default: return 0;
    }
}

// ---- window longs ---------------------------------------------------------

LONG_PTR getWindowLong(HWND window, int index) {
    auto record = find(window);
    if (!record && isForeignWindow(window)) {
        // Of another process's window only what is plain data can be read.
        auto info = WindowDirectory::foreignInfo(window);
        if (!info) {
            return 0;
        }
        switch (index) {
        // Gives the parent for a child and the owner for a top-level window, as for local windows
        // below.
        case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(info->parent ? info->parent : info->owner);
        case GWL_ID: return info->id;
        case GWL_STYLE: return static_cast<LONG_PTR>(info->style);
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(info->exStyle);
        default: setLastError(kErrAccessDenied); return 0;
        }
    }
    if (!record) {
        setLastError(kErrInvalidWindowHandle);
        return 0;
    }
    switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(record->proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(record->instance);
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(record->parent ? record->parent : record->owner);
    case GWL_ID: return static_cast<LONG_PTR>(record->id);
    case GWL_STYLE: return static_cast<LONG_PTR>(record->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(record->exStyle);
    case GWL_USERDATA: return record->userData;
    default: break;
    }
    // What is not a named index is a byte offset into the extra words. A negative offset, one that
    // is not a multiple of 4, or one past the end fails, so the slot is not used before the check.
    size_t slot = static_cast<size_t>(index) / 4;
    if (index < 0 || index % 4 != 0 || slot >= record->words.size()) {
        setLastError(kErrInvalidParameter);
        return 0;
    }
    return record->words[slot];
}

LONG_PTR setWindowLong(HWND window, int index, LONG_PTR value) {
    auto record = findOrFail(window);
    if (!record) {
        return 0;
    }
    // Read through getWindowLong so that the previous value has the same meaning there and here,
    // including the checks on extra words.
    LONG_PTR previous = getWindowLong(window, index);
    switch (index) {
    case GWL_WNDPROC: record->proc = reinterpret_cast<WNDPROC>(value); return previous;
    case GWL_HINSTANCE: record->instance = reinterpret_cast<HINSTANCE>(value); return previous;
    // Changes the owner alone: record->parent and the children lists stay as they are, so this
    // does not move a child to another parent.
    case GWL_HWNDPARENT: record->owner = reinterpret_cast<HWND>(value); return previous;
    case GWL_ID: record->id = static_cast<UINT_PTR>(value); return previous;
    case GWL_STYLE:
        // Replaces the whole style word. The caller must carry over the bits to keep, and no
        // WM_SHOWWINDOW or WM_ENABLE is sent for bits that change.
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
    size_t slot = static_cast<size_t>(index) / 4;
    if (index < 0 || index % 4 != 0 || slot >= record->words.size()) {
        setLastError(kErrInvalidParameter);
        return 0;
    }
    record->words[slot] = value;
    return previous;
}

// ---- relations ------------------------------------------------------------

HWND getParent(HWND window) {
    auto record = find(window);
    if (!record && isForeignWindow(window)) {
        auto info = WindowDirectory::foreignInfo(window);
        return info ? (info->parent ? info->parent : info->owner) : nullptr;
    }
    if (!record) {
        return nullptr;
    }
    return record->parent ? record->parent : record->owner;
}

std::vector<HWND> childWindows(HWND parent) {
    {
        auto& t = table();
        std::lock_guard lock(t.mutex);
        if (auto record = find(parent)) {
            // A copy made under the lock, so callers can send messages or destroy windows while
            // they walk through it. Handles in it may go stale meanwhile, which is why loops look
            // each one up again.
            return record->children;
        }
    }
    return isForeignWindow(parent) ? WindowDirectory::foreignChildren(parent) : std::vector<HWND>();
}

std::vector<HWND> topLevelWindows() {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    return t.topLevel;
}

std::vector<HWND> deviceTopLevelWindows() {
    auto windows = topLevelWindows();
    auto theirs = WindowDirectory::foreignTopLevel();
    // Local windows come first and foreign ones after them, so the result is not one front-to-back
    // order over all processes.
    windows.insert(windows.end(), theirs.begin(), theirs.end());
    return windows;
}

HWND getWindow(HWND window, UINT relation) {
    auto record = find(window);
    std::optional<ForeignWindowInfo> foreign;
    if (!record && isForeignWindow(window)) {
        foreign = WindowDirectory::foreignInfo(window);
    }
    if (!record && !foreign) {
        return nullptr;
    }
    if (relation == GW_CHILD) {
        auto children = childWindows(window);
        return children.empty() ? nullptr : children.front();
    }
    if (relation == GW_OWNER) {
        // The owner needs no sibling list, so it is answered before the list is built.
        return record ? record->owner : foreign->owner;
    }
    HWND parent = record ? record->parent : foreign->parent;
    // Siblings are the parent's children or, without a parent, the top-level windows of the
    // process that the window belongs to.
    std::vector<HWND> siblings = parent   ? childWindows(parent)
                                 : record ? topLevelWindows()
                                          : WindowDirectory::foreignTopLevel(WindowDirectory::ownerProcess(window));
    auto it = std::find(siblings.begin(), siblings.end(), window);
    if (siblings.empty() || it == siblings.end()) {
        return nullptr;
    }
    switch (relation) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    // The list does not wrap round: asking past the last window, or before the first one below,
    // gives null.
    case GW_HWNDNEXT: return it + 1 == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == siblings.begin() ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

HWND getDlgItem(HWND dialog, int id) {
    if (!find(dialog) && isForeignWindow(dialog)) {
        return WindowDirectory::foreignChildById(dialog, id);
    }
    // Looks at direct children, not deeper ones; when ids repeat, the first child in tab order
    // wins.
    for (HWND child : childWindows(dialog)) {
        auto record = find(child);
        if (record && static_cast<int>(record->id) == id) {
            return child;
        }
    }
    return nullptr;
}

int getDlgCtrlID(HWND window) {
    auto record = find(window);
    if (!record && isForeignWindow(window)) {
        auto info = WindowDirectory::foreignInfo(window);
        return info ? info->id : 0;
    }
    return record ? static_cast<int>(record->id) : 0;
}

// ---- text ----------------------------------------------------------------

BOOL setWindowText(HWND window, std::u16string_view text) {
    // A string_view need not end in a zero, but WM_SETTEXT passes a bare pointer, so a terminated
    // copy is made. It lives until sendMessage has returned.
    std::u16string copy(text);
    return sendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str())) ? TRUE : FALSE;
}

std::u16string storedWindowText(HWND window) {
    // Reads the record without sending WM_GETTEXT, so it does not wait for the window's thread. A
    // control that answers WM_GETTEXT from its own state may give a different text there.
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto record = find(window);
    return record ? record->text : std::u16string();
}

int getWindowText(HWND window, char16_t* buffer, int capacity) {
    if (!buffer || capacity <= 0) {
        return 0;
    }
    // Leaves an empty string in the buffer if the window procedure writes nothing.
    buffer[0] = 0;
    return static_cast<int>(
        sendMessage(window, WM_GETTEXT, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(buffer)));
}

int getWindowTextLength(HWND window) { return static_cast<int>(sendMessage(window, WM_GETTEXTLENGTH, 0, 0)); }

std::u16string windowText(HWND window) {
    int length = getWindowTextLength(window);
    // One extra place for the terminator. The text may change between the two messages, so the
    // string is cut to the count actually copied.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    int copied = getWindowText(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(copied, 0)));
    return text;
}

// ---- state and place --------------------------------------------------------

BOOL showWindow(HWND window, int command) {
    auto record = find(window);
    if (!record && isForeignWindow(window)) {
        return WindowDirectory::showForeign(window, command).value_or(false) ? TRUE : FALSE;
    }
    if (!record) {
        setLastError(kErrInvalidWindowHandle);
        return FALSE;
    }
    bool wasVisible = record->style & WS_VISIBLE;
    // Minimising is treated as hiding; the other commands show the window.
    bool show = command != SW_HIDE && command != SW_MINIMIZE;
    if (show != wasVisible) {
        // The style changes before WM_SHOWWINDOW goes out, so a handler already sees the new
        // state. Nothing is sent when the state stays the same.
        if (show) {
            record->style |= WS_VISIBLE;
        } else {
            record->style &= ~static_cast<DWORD>(WS_VISIBLE);
        }
        sendMessage(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        // A hidden window leaves a gap, so it is the parent that has to paint.
        invalidateRect(show ? window : getParent(window), nullptr, TRUE);
        layoutChanged();
    }
    // Applies even if the window was visible already, so SW_SHOW also brings it to the front.
    // SW_SHOWNA opts out, and from another thread the window is shown but not activated.
    if (show && !(record->style & WS_CHILD) && command != SW_SHOWNA && isOwnThread(*record)) {
        setActiveWindow(window);
    }
    // Hiding the active window passes activation on to the thread's next suitable window, or
    // leaves none active.
    if (!show && t_active == window) {
        t_active = nullptr;
        if (HWND next = frontWindowOfThread(window)) {
            setActiveWindow(next);
        }
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL isWindowVisible(HWND window) {
    if (!find(window) && isForeignWindow(window)) {
        // A foreign window's own style; its ancestors are asked in turn.
        for (HWND current = window; current;) {
            auto info = WindowDirectory::foreignInfo(current);
            if (!info || !(info->style & WS_VISIBLE)) {
                return FALSE;
            }
            if (!(info->style & WS_CHILD)) {
                return TRUE;
            }
            current = info->parent;
        }
        return FALSE;
    }
    // Each level up to the first window without WS_CHILD must be visible: a visible button in a
    // hidden pane counts as hidden. Owners are not asked.
    for (auto record = find(window); record; record = find(record->parent)) {
        if (!(record->style & WS_VISIBLE)) {
            return FALSE;
        }
        if (!(record->style & WS_CHILD)) {
            return TRUE;
        }
    }
    return FALSE;
}

BOOL enableWindow(HWND window, BOOL enable) {
    auto record = find(window);
    if (!record && isForeignWindow(window)) {
        return WindowDirectory::enableForeign(window, enable).value_or(false) ? TRUE : FALSE;
    }
    if (!record) {
        setLastError(kErrInvalidWindowHandle);
        return FALSE;
    }
    bool wasDisabled = record->style & WS_DISABLED;
    if (enable) {
        record->style &= ~static_cast<DWORD>(WS_DISABLED);
    } else {
        record->style |= WS_DISABLED;
        // A disabled window may not keep the focus. It is dropped here without WM_KILLFOCUS, and
        // no other window receives it.
        if (t_focus == window) {
            t_focus = nullptr;
        }
    }
    // Equal values mean a change: it was disabled and is being enabled, or was enabled and is
    // being disabled. In the other cases the message would report nothing new.
    if (wasDisabled == static_cast<bool>(enable)) {
        sendMessage(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
        invalidateRect(window, nullptr, TRUE);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL isWindowEnabled(HWND window) {
    auto record = find(window);
    if (!record && isForeignWindow(window)) {
        auto info = WindowDirectory::foreignInfo(window);
        return info && !(info->style & WS_DISABLED) ? TRUE : FALSE;
    }
    return record && !(record->style & WS_DISABLED) ? TRUE : FALSE;
}

bool acceptsInput(HWND window) {
    if (!window) {
        return false;
    }
    // One disabled ancestor is enough to refuse input. The walk ends at the first window without
    // WS_CHILD, so a disabled owner does not block the windows it owns.
    for (HWND current = window; current; current = getParent(current)) {
        if (!isWindowEnabled(current)) {
            return false;
        }
        if (!(getWindowLong(current, GWL_STYLE) & WS_CHILD)) {
            return true;
        }
    }
    return true;
}

BOOL moveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    // Changes the place alone, leaving z-order and activation as they are; without the flags, the
    // null insertAfter could count as HWND_TOP.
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
    // Moves with the old size first, then applies the new size from the new corner. The rectangle
    // (10, 10, 60, 40) moved to (20, 30) is (20, 30, 70, 60); a size of 100 by 50 then makes it
    // (20, 30, 120, 80).
    if (!(flags & SWP_NOMOVE)) {
        now.right = x + (old.right - old.left);
        now.bottom = y + (old.bottom - old.top);
        now.left = x;
        now.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        now.right = now.left + width;
        now.bottom = now.top + height;
    }
    // Stored before any message goes out, so that a WM_SIZE handler calling getClientRect gets the
    // new size.
    record->rect = now;
    if (!(flags & SWP_NOZORDER) && (record->style & WS_CHILD)) {
        placeChildAfter(*record, insertAfter);
    }
    if (!(record->style & WS_CHILD)) {
        layoutChanged();
    }
    if (!(flags & SWP_NOZORDER) && !(record->style & WS_CHILD)) {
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
            // Removed first and searched afterwards, so that the position found is right for the
            // shortened list. The window ends up directly behind insertAfter.
            removeFromTopLevel(window);
            auto& t = table();
            std::lock_guard lock(t.mutex);
            auto it = std::find(t.topLevel.begin(), t.topLevel.end(), insertAfter);
            t.topLevel.insert(it == t.topLevel.end() ? it : it + 1, window);
        }
    }
    if (flags & SWP_SHOWWINDOW) {
        showWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    } else if (flags & SWP_HIDEWINDOW) {
        showWindow(window, SW_HIDE);
    }
    // A pure move sends no WM_SIZE.
    bool sized = (now.right - now.left) != (old.right - old.left) || (now.bottom - now.top) != (old.bottom - old.top);
    if (sized) {
        sendMessage(window, WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(static_cast<WORD>(now.right - now.left), static_cast<WORD>(now.bottom - now.top)));
    }
    if (!(flags & SWP_NOREDRAW) && (sized || now.left != old.left || now.top != old.top)) {
        invalidateRect(window, nullptr, TRUE);
        // The area the child left behind must be painted by its parent. The old rectangle is
        // already in the parent's client coordinates and can be passed as it is.
        if (HWND parent = getParent(window); parent && (record->style & WS_CHILD)) {
            invalidateRect(parent, &old, TRUE);
        }
    }
    return TRUE;
}

BOOL getWindowRect(HWND window, RECT* out) {
    auto record = find(window);
    if (!record && isForeignWindow(window)) {
        auto info = WindowDirectory::foreignInfo(window);
        if (!info || !out) {
            return FALSE;
        }
        *out = info->rect;
        return TRUE;
    }
    if (!record) {
        setLastError(kErrInvalidWindowHandle);
    }
    if (!record || !out) {
        return FALSE;
    }
    // The record holds a child's place relative to its parent, so the corner is worked out in
    // screen coordinates and the size added to it.
    POINT origin = screenOrigin(window);
    *out = RECT{origin.x, origin.y, origin.x + (record->rect.right - record->rect.left),
                origin.y + (record->rect.bottom - record->rect.top)};
    return TRUE;
}

BOOL getClientRect(HWND window, RECT* out) {
    auto record = find(window);
    if (!record && isForeignWindow(window)) {
        auto info = WindowDirectory::foreignInfo(window);
        if (!info || !out) {
            return FALSE;
        }
        *out = RECT{0, 0, info->rect.right - info->rect.left, info->rect.bottom - info->rect.top};
        return TRUE;
    }
    if (!record) {
        setLastError(kErrInvalidWindowHandle);
    }
    if (!record || !out) {
        return FALSE;
    }
    *out = RECT{0, 0, record->rect.right - record->rect.left, record->rect.bottom - record->rect.top};
    // Shown scroll bars take their strips out of the client area.
    if ((record->style & WS_VSCROLL) && scrollBarShown(window, SB_VERT)) {
        // Kept at 0 or more, so a window narrower than its scroll bar has an empty client area
        // rather than a negative one.
        out->right = std::max<LONG>(0, out->right - gdi::systemMetric(gdi::SM_CXVSCROLL));
    }
    if ((record->style & WS_HSCROLL) && scrollBarShown(window, SB_HORZ)) {
        out->bottom = std::max<LONG>(0, out->bottom - gdi::systemMetric(gdi::SM_CYHSCROLL));
    }
    return TRUE;
}

BOOL clientToScreen(HWND window, POINT* point) {
    if (!find(window) || !point) {
        return FALSE;
    }
    // The client area starts at the window's top-left corner, so the window's origin serves for
    // the client origin too.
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

namespace {
// Group boxes and plain labels let taps through to what is under them.
bool isTransparentForHits(const WindowRecord& record) {
    // The comparison is made in lower case because a class keeps the spelling of its registration.
    auto name = wideToLower(record.windowClass->name);
    if (name == u"button") {
        return (record.style & BS_TYPEMASK) == BS_GROUPBOX;
    }
    if (name == u"static") {
        return !(record.style & SS_NOTIFY);
    }
    return false;
}

HWND deepestChildAt(HWND parent, POINT clientPoint) {
    for (HWND child : childWindows(parent)) {
        auto record = find(child);
        // The first visible child that contains the point wins, and the search goes on inside it
        // without coming back to later siblings. Disabled children are still hit.
        if (!record || !(record->style & WS_VISIBLE) || !rectContains(record->rect, clientPoint) ||
            isTransparentForHits(*record)) {
            continue;
        }
        // Child rectangles are relative to their parent, so the point is shifted at each level:
        // (30, 50) inside a child at (10, 20) becomes (20, 30).
        POINT inner{clientPoint.x - record->rect.left, clientPoint.y - record->rect.top};
        return deepestChildAt(child, inner);
    }
    return parent;
}
}  // namespace

HWND windowFromPoint(POINT screenPoint) {
    // The list runs from front to back, so the first match is the window seen at that point.
    // Windows of other processes are not searched.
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
    // Unlike windowFromPoint, this looks at direct children only and also returns hidden ones,
    // group boxes and labels. A point outside the children gives the parent if it lies in the
    // client area, otherwise null.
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

// ---- focus, activation, z-order ----------------------------------------------

HWND setFocus(HWND window) {
    HWND previous = t_focus;
    if (window == previous) {
        return previous;
    }
    if (window) {
        auto record = findOrFail(window);
        // Focus cannot go to a window of another thread or to a disabled one; the current focus
        // then stays and nobody is told. A null window skips this check and just clears the focus.
        if (!record || !isOwnThread(*record) || (record->style & WS_DISABLED)) {
            return nullptr;
        }
    }
    if (previous && isWindow(previous)) {
        // Sent while t_focus still names the old window, so getFocus inside this handler gives the
        // window that is losing the focus. WM_SETFOCUS follows after the change.
        sendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    }
    t_focus = window;
    if (window) {
        sendMessage(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

HWND getFocus() {
    // Forgets a handle whose window has left the table, so callers do not get a stale one.
    if (t_focus && !find(t_focus)) {
        t_focus = nullptr;
    }
    return t_focus;
}

HWND setActiveWindow(HWND window) {
    HWND previous = t_active;
    auto record = findOrFail(window);
    if (!record || !isOwnThread(*record)) {
        return nullptr;
    }
    // Activation belongs to top-level windows, so a child stands for the window it lies in.
    while (record->style & WS_CHILD) {
        window = record->parent;
        record = find(window);
        if (!record) {
            return nullptr;
        }
    }
    // Raising comes before the test for no change, so activating the active window again still
    // brings it to the front, but sends no WM_ACTIVATE.
    moveToFront(window);
    WindowDirectory::setForeground(window);
    if (previous == window) {
        return previous;
    }
    if (previous && find(previous)) {
        // The old window learns of its deactivation before t_active changes and before the new one
        // is told.
        sendMessage(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
    }
    t_active = window;
    sendMessage(window, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
    return previous;
}

HWND getActiveWindow() {
    if (t_active && !find(t_active)) {
        t_active = nullptr;
    }
    return t_active;
}

BOOL setForegroundWindow(HWND window) {
    auto record = find(window);
    if (!record) {
        if (isForeignWindow(window)) {
            return WindowDirectory::bringForeignToFront(window) ? TRUE : FALSE;
        }
        setLastError(kErrInvalidWindowHandle);
        return FALSE;
    }
    if (isOwnThread(*record)) {
        setActiveWindow(window);
    } else {
        // The active window is a per-thread value that cannot be set from here, so a window of
        // another thread is raised and made foreground without WM_ACTIVATE.
        moveToFront(window);
        WindowDirectory::setForeground(window);
    }
    return TRUE;
}

HWND getForegroundWindow() { return WindowDirectory::foreground(); }

BOOL bringWindowToTop(HWND window) { return setForegroundWindow(window); }

HWND setCapture(HWND window) {
    // Just records the handle for this thread: it is not checked, and the window that loses the
    // capture gets no message.
    HWND previous = t_capture;
    t_capture = window;
    return previous;
}

BOOL releaseCapture() {
    t_capture = nullptr;
    return TRUE;
}

HWND getCapture() { return t_capture; }

// ---- painting --------------------------------------------------------------

BOOL invalidateRect(HWND window, const RECT* rect, BOOL erase) {
    auto record = find(window);
    if (!record) {
        return FALSE;
    }
    RECT client{0, 0, record->rect.right - record->rect.left, record->rect.bottom - record->rect.top};
    RECT area = rect ? *rect : client;
    {
        std::lock_guard lock(table().mutex);
        if (record->invalid) {
            auto& r = record->invalidRect;
            // Keeps one bounding box rather than separate areas: (0, 0, 10, 10) joined with (20,
            // 20, 30, 30) becomes (0, 0, 30, 30), including the parts between them.
            r = RECT{std::min(r.left, area.left), std::min(r.top, area.top), std::max(r.right, area.right),
                     std::max(r.bottom, area.bottom)};
        } else {
            record->invalidRect = area;
        }
        record->invalid = true;
        // One request for erasing sticks until validation; a later call without it does not take
        // it back.
        record->erase = record->erase || erase;
    }
    // Painting is not done here. Waking the queue gives the window's thread the chance to find the
    // window through nextWindowToPaint, also when the caller is another thread.
    record->queue->wake();
    return TRUE;
}

BOOL validateRect(HWND window, const RECT* rect) {
    (void)rect;
    // Whatever rectangle is passed, the whole update area is cleared, not just the part named.
    auto record = find(window);
    if (!record) {
        return FALSE;
    }
    std::lock_guard lock(table().mutex);
    record->invalid = false;
    record->erase = false;
    return TRUE;
}

BOOL getUpdateRect(HWND window, RECT* out, BOOL erase) {
    (void)erase;
    auto record = find(window);
    // Only reports the area; it stays invalid, and no background is erased whatever was passed for
    // erase.
    std::lock_guard lock(table().mutex);
    if (!record || !record->invalid) {
        if (out) {
            *out = RECT{};
        }
        return FALSE;
    }
    if (out) {
        *out = record->invalidRect;
    }
    return TRUE;
}

BOOL updateWindow(HWND window) {
    auto record = find(window);
    bool invalid = false;
    if (record) {
        // The lock covers just the reading of the flag. Holding it during WM_PAINT would block
        // every other thread that needs the table while the window draws.
        std::lock_guard lock(table().mutex);
        invalid = record->invalid;
    }
    if (record && invalid && isOwnThread(*record) && isWindowVisible(window)) {
        sendMessage(window, WM_PAINT, 0, 0);
        // A window procedure that did not validate is not painted again and again.
        validateRect(window, nullptr);
        paintScrollBars(window);
        // The children lie on top of what the parent painted.
        for (HWND child : childWindows(window)) {
            if (isWindowVisible(child)) {
                // Each visible child is marked as a whole, even if it was valid, and painted in
                // turn; the recursion carries this down to the deepest windows.
                invalidateRect(child, nullptr, TRUE);
                updateWindow(child);
            }
        }
    }
    return record ? TRUE : FALSE;
}

HWND topLevelAncestor(HWND window) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto record = find(window);
    // A top-level window is its own ancestor here. An unknown handle, or a broken parent chain,
    // gives null.
    while (record && (record->style & WS_CHILD)) {
        window = record->parent;
        record = find(window);
    }
    return record ? window : nullptr;
}

std::shared_ptr<gdi::Surface> windowSurface(HWND topLevel) {
    auto record = find(topLevel);
    if (!record) {
        return nullptr;
    }
    // An empty window still gets a surface of at least 1 by 1 pixel.
    int width = std::max<int>(1, record->rect.right - record->rect.left);
    int height = std::max<int>(1, record->rect.bottom - record->rect.top);
    auto& t = table();
    std::lock_guard lock(t.mutex);
    if (!record->surface || record->surface->width() != width || record->surface->height() != height) {
        // A change of size gives a new surface, without copying the old picture across. Holders of
        // the old one keep it alive through their shared pointer.
        record->surface = gdi::Surface::create(width, height);
    }
    return record->surface;
}

void markWindowPainted(HWND topLevel) {
    if (auto record = find(topLevel)) {
        std::lock_guard lock(table().mutex);
        ++record->painted;
    }
}

uint64_t paintGeneration(HWND topLevel) {
    auto record = find(topLevel);
    if (!record) {
        return 0;
    }
    // Compare with an earlier value to learn whether drawing may have taken place since; 0 stands
    // for an unknown window or one not drawn into yet.
    std::lock_guard lock(table().mutex);
    return record->painted;
}

uint64_t windowLayoutGeneration() { return g_layoutGeneration.load(std::memory_order_relaxed); }

uintptr_t classBackground(HWND window) {
    auto record = find(window);
    // Gives the stored value, a system colour index plus one, with 0 for no background as well as
    // for an unknown window.
    return record ? record->windowClass->info.hbrBackground : 0;
}

HWND nextWindowToPaint() {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    for (auto& [value, record] : t.windows) {
        // A hidden window is passed over but stays invalid, so it is found once it becomes
        // visible. The table is unordered, so windows are not painted in z-order.
        if (record->invalid && isOwnThread(*record) && !record->destroying) {
            if (isWindowVisible(record->handle)) {
                return record->handle;
            }
        }
    }
    return nullptr;
}

// ---- scroll bars -------------------------------------------------------------

int setScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw) {
    auto record = find(window);
    if (!record || !info || (bar != SB_HORZ && bar != SB_VERT)) {
        return 0;
    }
    int position = 0;
    {
        // A window's scroll state may be set from a thread other than the
        // window's own (a page laid out where it arrives).
        std::lock_guard lock(table().mutex);
        auto& mine = record->scroll[bar];
        // The mask picks which fields are taken over; the others keep their earlier values.
        if (info->fMask & SIF_RANGE) {
            mine.nMin = info->nMin;
            mine.nMax = info->nMax;
        }
        if (info->fMask & SIF_PAGE) {
            mine.nPage = info->nPage;
        }
        if (info->fMask & SIF_POS) {
            mine.nPos = info->nPos;
        }
        // Applied even when the position was not given, as a new range or page may push it out: 90
        // becomes 40 when nMax drops to 49 with a page of 10. The settled value is returned, and
        // may differ from the one asked for.
        mine.nPos = clampScrollPos(mine, mine.nPos);
        mine.nTrackPos = mine.nPos;
        position = mine.nPos;
    }
    if (redraw) {
        invalidateRect(window, nullptr, FALSE);
    }
    return position;
}

BOOL getScrollInfo(HWND window, int bar, SCROLLINFO* info) {
    auto record = find(window);
    if (!record || !info || (bar != SB_HORZ && bar != SB_VERT)) {
        return FALSE;
    }
    std::lock_guard lock(table().mutex);
    const auto& mine = record->scroll[bar];
    // Fills in only the fields named in fMask, so the caller must set the mask beforehand.
    if (info->fMask & SIF_RANGE) {
        info->nMin = mine.nMin;
        info->nMax = mine.nMax;
    }
    if (info->fMask & SIF_PAGE) {
        info->nPage = mine.nPage;
    }
    if (info->fMask & SIF_POS) {
        info->nPos = mine.nPos;
    }
    if (info->fMask & SIF_TRACKPOS) {
        info->nTrackPos = mine.nTrackPos;
    }
    return TRUE;
}

void setScrollTrackPos(HWND window, int bar, int trackPos) {
    auto record = find(window);
    if (!record || (bar != SB_HORZ && bar != SB_VERT)) {
        return;
    }
    std::lock_guard lock(table().mutex);
    // Moves the track position alone, within the same limits; nPos stays where it was until
    // setScrollInfo changes it.
    record->scroll[bar].nTrackPos = clampScrollPos(record->scroll[bar], trackPos);
}

int getScrollPos(HWND window, int bar) {
    SCROLLINFO info;
    info.fMask = SIF_POS;
    return getScrollInfo(window, bar, &info) ? info.nPos : 0;
}

int scrollWindowEx(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip, RECT* update, UINT flags) {
    (void)scroll;
    (void)clip;
    auto record = find(window);
    if (!record) {
        return 0;
    }
    // No pixels are shifted here: children are moved if asked for, and the content appears at its
    // new place when the window repaints itself. Without SW_INVALIDATE the caller must see to that
    // repaint.
    if (flags & SW_SCROLLCHILDREN) {
        for (HWND child : childWindows(window)) {
            if (auto childRecord = find(child)) {
                RECT r = childRecord->rect;
                // The zero size is ignored because of SWP_NOSIZE. SWP_NOREDRAW keeps each child
                // from asking for its own repaint; updateWindow paints the children again after
                // their parent.
                setWindowPos(child, nullptr, r.left + dx, r.top + dy, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
            }
        }
    }
    RECT client{0, 0, record->rect.right - record->rect.left, record->rect.bottom - record->rect.top};
    if (update) {
        *update = client;
    }
    if (flags & SW_INVALIDATE) {
        invalidateRect(window, nullptr, (flags & SW_ERASE) ? TRUE : FALSE);
    }
    return 2;
}

// ---- timers ---------------------------------------------------------------

UINT_PTR setTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    if (window) {
        auto record = findOrFail(window);
        if (!record) {
            return 0;
        }
        // The timer goes to the queue of the window's thread, even when another thread sets it;
        // finishDestroy drops it along with the window.
        return record->queue->setTimer(window, id, elapseMs, proc);
    }
    return MessageQueue::current()->setTimer(nullptr, id, elapseMs, proc);
}

BOOL killTimer(HWND window, UINT_PTR id) {
    if (window) {
        auto record = find(window);
        return record && record->queue->killTimer(window, id) ? TRUE : FALSE;
    }
    return MessageQueue::current()->killTimer(nullptr, id) ? TRUE : FALSE;
}

// ---- message position ---------------------------------------------------------

DWORD getMessagePos() {
    // Packs x into the low word and y into the high word, 16 bits each. Negative coordinates keep
    // their bits, so -5 becomes 0xFFFB and must be read back as a signed 16-bit value.
    return MAKELONG(static_cast<WORD>(static_cast<int16_t>(t_messagePos.x)),
                    static_cast<WORD>(static_cast<int16_t>(t_messagePos.y)));
}

DWORD getMessageTime() { return t_messageTime; }

UINT getDoubleClickTime() { return 500; }

void setMessagePos(POINT screenPoint) { t_messagePos = screenPoint; }
void setMessageTime(DWORD time) { t_messageTime = time; }

// ---- menus ------------------------------------------------------------------

HMENU getMenu(HWND window) {
    auto record = find(window);
    // A child has no menu: its menuOrId argument was stored as the control id instead.
    return record && !(record->style & WS_CHILD) ? record->menu : nullptr;
}

BOOL setMenu(HWND window, HMENU menu) {
    auto record = findOrFail(window);
    if (!record || (record->style & WS_CHILD)) {
        return FALSE;
    }
    record->menu = menu;
    return TRUE;
}

// ---- finding windows -----------------------------------------------------------

HWND findLocalWindow(const char16_t* classNameText, const char16_t* title) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    for (HWND top : t.topLevel) {
        auto record = find(top);
        if (!record || record->destroying) {
            continue;
        }
        // A null class or title matches everything. The comparison uses the stored text under the
        // lock and sends no message, and the front-most match of the whole process wins, whichever
        // thread made it.
        bool classMatches = !classNameText || wideEqualsNoCase(record->windowClass->name, classNameText);
        bool titleMatches = !title || wideEqualsNoCase(record->text, title);
        if (classMatches && titleMatches) {
            return top;
        }
    }
    return nullptr;
}

HWND findWindow(const char16_t* classNameText, const char16_t* title) {
    // A local window takes precedence over a foreign one that matches as well, even if the foreign
    // one is in front on the screen.
    if (HWND local = findLocalWindow(classNameText, title)) {
        return local;
    }
    return WindowDirectory::findForeign(classNameText, title);
}

bool isForeignWindow(HWND window) {
    uintptr_t value = key(window);
    // Handles carry their process id above the low 24 bits, so null and small special values such
    // as HWND_TOP belong to no process. True does not mean that the window exists, just that its
    // handle names another process.
    if (value < (1u << 24) || window == HWND_BROADCAST) {
        return false;
    }
    return WindowDirectory::ownerProcess(window) != static_cast<uint32_t>(getpid());
}

SIZE screenSize() {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    return t.screen;
}

void setScreenSize(SIZE size) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // Windows that exist already keep their rectangles; the new size counts for later default
    // sizes and for callers of screenSize.
    t.screen = size;
}

// ---- window state -------------------------------------------------------------

WindowState* windowState(HWND window) {
    auto record = find(window);
    // The record keeps ownership. The pointer ends with the window or with the next
    // setWindowState, so it should not be kept across messages that may cause either.
    return record ? record->state.get() : nullptr;
}

void setWindowState(HWND window, std::unique_ptr<WindowState> state) {
    auto record = find(window);
    if (record) {
        // The new state is in place before the old one is destroyed at the end of this block, so a
        // destructor that asks for windowState gets the new one. For an unknown window the state
        // passed in is simply destroyed.
        std::unique_ptr<WindowState> old = std::move(record->state);
        record->state = std::move(state);
    }
}

}  // namespace plat::ui
