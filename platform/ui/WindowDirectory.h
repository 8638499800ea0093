#pragma once
// The device's directory of windows across processes.
//
// Each process that has top-level windows listens on a Unix-domain socket
// <root>/system/windows/<pid>.sock and answers there for its windows: finding
// one by class or title, posting a message to it (WM_QUIT included), bringing
// it to the front, sending a message to it and handing back the answer,
// listing its children, reading its place and state, showing, hiding,
// enabling and disabling it. A window handle carries the process id of its
// owner, so a handle found in another process can be used to reach it. The
// foreground window of the device is kept in <root>/system/windows/foreground.
//
// Reads (find, texts, children, place and state) are answered by the
// process's listening thread; sends, show and enable run on the thread that
// owns the window, among the messages sent to it, so they wait until that
// thread pumps. Every call is bounded: a process that is gone fails at once
// (last error 1400, invalid window handle), one that does not answer in time
// fails with 1460 (time-out).
//
// Any thread may call these functions.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/WindowTypes.h"

namespace plat::ui {
struct ScreenInput;
struct ScreenIcon;
}  // namespace plat::ui

namespace plat::ui {

// What another process tells about one of its windows.
struct ForeignWindowInfo {
    HWND parent = nullptr;  // for a child window; nullptr for a top-level one
    HWND owner = nullptr;   // for an owned top-level window
    int id = 0;             // the child's control id
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect;  // screen coordinates
};

class WindowDirectory {
public:
    // The longest a send to another process's window waits for its answer.
    static constexpr int kSendTimeoutMs = 5000;

    // Starts answering for this process's windows (idempotent; done when the
    // first top-level window is made).
    static void publish();
    // Stops answering and removes this process's socket (also when the device
    // root changes).
    static void withdraw();

    // Asks the other processes of the device for a top-level window.
    static HWND findForeign(const char16_t* className, const char16_t* title);
    // findForeign in two steps, for a caller with work to do while the other
    // processes answer. Made, it puts the question to every other process at
    // once; found() takes their answers in the order the directory lists the
    // processes, each within the bound of an answer, and gives the window of
    // the first that has one (nullptr when none). Made, asked and ended on
    // one thread.
    class ForeignSearch {
    public:
        ForeignSearch(const char16_t* className, const char16_t* title);
        ~ForeignSearch();
        ForeignSearch(const ForeignSearch&) = delete;
        ForeignSearch& operator=(const ForeignSearch&) = delete;
        HWND found();

    private:
        void closeAll();
        std::vector<int> asked_;  // connections the question went out on, in directory order
        std::optional<HWND> found_;
    };
    // Posts to a window of another process; false when it cannot be reached
    // or the message cannot leave this process (a system message whose
    // parameters point at memory: last error 1159).
    static bool postForeign(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Sends to a window of another process and returns its answer. WM_SETTEXT
    // carries its text there and WM_GETTEXT brings the text back into the
    // caller's buffer (at most 1024 characters); other messages travel when
    // their parameters are plain values (see postForeign). While it waits,
    // the calling thread still answers messages sent to its own windows. On
    // failure 0 with the last error set (1159, 1400 or 1460).
    static LRESULT sendForeign(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Posts to every top-level window of every other process.
    static void broadcastForeign(UINT message, WPARAM wParam, LPARAM lParam);
    // Brings a window of another process to the front.
    static bool bringForeignToFront(HWND window);
    // The title and class name of a window of another process ("" when it cannot be reached).
    static std::u16string foreignText(HWND window);
    static std::u16string foreignClassName(HWND window);
    // Whether a window of another process still exists.
    static bool foreignWindowExists(HWND window);
    // Place, relations and state of a window of another process; nullopt
    // (last error set) when it cannot be reached or is gone.
    static std::optional<ForeignWindowInfo> foreignInfo(HWND window);
    // The children of a window of another process, in creation order (empty
    // when it cannot be reached).
    static std::vector<HWND> foreignChildren(HWND window);
    // The child with control id `id` of a window of another process, or nullptr.
    static HWND foreignChildById(HWND window, int id);
    // The top-level windows of process `pid` (front first), or of every other
    // process of the device (each process's windows together).
    static std::vector<HWND> foreignTopLevel(uint32_t pid);
    static std::vector<HWND> foreignTopLevel();
    // showWindow and enableWindow on a window of another process: the
    // previous visibility / whether it was disabled; nullopt when it cannot
    // be reached.
    static std::optional<bool> showForeign(HWND window, int command);
    static std::optional<bool> enableForeign(HWND window, bool enable);

    // The device screen (see ScreenLink.h): a process tells the screen that
    // new frames of its windows are there (`layout`: and that its windows
    // appeared, went, moved or changed otherwise) over one connection that
    // the process keeps open to the screen (any thread; false when the
    // screen cannot be reached or refused); the screen's process
    // handles such notices (on the directory's listening thread) and sends
    // input to a top-level window of another process, queued there without
    // waiting for it to be handled.
    static bool tellScreen(uint32_t screenPid, bool layout);
    static void setScreenNoticeHandler(std::function<void(uint32_t pid, bool layout)> handler);
    static bool sendScreenInput(HWND topLevel, const ScreenInput& input);
    // The notification icons of process `pid` (none when it cannot be reached).
    static std::vector<ScreenIcon> foreignIcons(uint32_t pid);

    // The ids of the other processes of the device that answer for windows.
    static std::vector<uint32_t> otherProcessIds();
    // Whether process `pid` still answers for its windows (a process that
    // has ended, even one not yet reaped by its parent, does not).
    static bool processAnswers(uint32_t pid);

    // The device's foreground window.
    static void setForeground(HWND window);
    static HWND foreground();

    // The process id a handle belongs to.
    static uint32_t ownerProcess(HWND window);
};

}  // namespace plat::ui
