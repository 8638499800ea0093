#pragma once
// The process's table of windows and window classes, shared by the files of
// the window system (Window*.cpp, LocalWindow.cpp) and by nothing else.
//
// Locks: one recursive mutex guards the table, the records' relations
// (parent's children, the top-level order), their texts, update regions,
// scroll state, surfaces and paint counts. A record's style is atomic (shown,
// hidden or enabled from any thread); its other fields belong to the thread
// that owns the window. Records are shared: a caller holding one keeps it
// alive after the window is destroyed.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace plat::gdi {
class Surface;
}

namespace plat::ui::detail {

inline constexpr DWORD kErrClassNotFound = 1407;
inline constexpr DWORD kErrClassAlreadyExists = 1410;
inline constexpr DWORD kErrInvalidWindowHandle = 1400;
inline constexpr DWORD kErrWrongThread = 1408;  // a window can only be destroyed by its thread

struct ClassRecord {
    WNDCLASS info;
    std::u16string name;
};

struct WindowRecord {
    HWND handle = nullptr;
    std::shared_ptr<ClassRecord> windowClass;
    WNDPROC proc = nullptr;
    std::u16string text;
    std::atomic<DWORD> style{0};  // shown, hidden or enabled from any thread
    DWORD exStyle = 0;
    HWND parent = nullptr;
    HWND owner = nullptr;
    RECT rect;  // in the parent's client coordinates; screen coordinates for top-level windows
    UINT_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<LONG_PTR> words;
    std::shared_ptr<MessageQueue> queue;
    std::thread::id thread;
    std::vector<HWND> children;
    std::atomic<bool> destroying{false};  // set by the owner thread, read by finders on any thread
    // The update region: any thread may invalidate a window, so these three
    // are read and written under the table's mutex.
    bool invalid = false;
    bool erase = false;
    RECT invalidRect;
    HMENU menu = nullptr;
    uintptr_t font = 0;
    std::unique_ptr<WindowState> state;
    SCROLLINFO scroll[2];
    std::shared_ptr<gdi::Surface> surface;
    uint64_t painted = 0;  // grows whenever a context for drawing into it (or a child) is handed out
};

struct Table {
    std::recursive_mutex mutex;
    std::unordered_map<uintptr_t, std::shared_ptr<WindowRecord>> windows;
    std::map<std::u16string, std::shared_ptr<ClassRecord>> classes;  // lower-case names
    std::vector<HWND> topLevel;                                      // front first
    uint32_t nextSerial = 1;
    SIZE screen{240, 320};
};

// The process's table (made on first use, never destroyed).
Table& table();

// What the calling thread's windows share: its focus, active and capture
// windows and the position and time of the message being handled.
struct ThreadWindows {
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    POINT messagePos;
    DWORD messageTime = 0;
};
ThreadWindows& threadWindows();

// A top-level window appeared, went, moved, showed or hid, changed its title
// or came to the front: the device screen lays out again.
void layoutChanged();
uint64_t layoutGeneration();

inline uintptr_t key(HWND window) { return reinterpret_cast<uintptr_t>(window); }

// The record of a window of this process, or nullptr; findOrFail also sets
// the last error (1400) when there is none.
std::shared_ptr<WindowRecord> find(HWND window);
std::shared_ptr<WindowRecord> findOrFail(HWND window);

inline bool isOwnThread(const WindowRecord& record) { return record.thread == std::this_thread::get_id(); }

inline bool rectContains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The window's top-left corner in screen coordinates.
POINT screenOrigin(HWND window);

// The top-level order (front first).
void removeFromTopLevel(HWND window);
void moveToFront(HWND window);
// The front-most visible, enabled top-level window of the calling thread, other than `except`.
HWND frontWindowOfThread(HWND except);

}  // namespace plat::ui::detail
