#pragma once
// Windows, window classes and window procedures.
//
// A window belongs to the thread that created it. sendMessage calls the
// window procedure at once on that thread, or waits until the owner pumps
// when called from another thread; postMessage queues and never blocks.
// Handles of windows of other processes of the same device (from findWindow)
// work as local ones for messages, relations, text, place and state: a send
// to one waits (bounded) for the answer of the thread that owns it there,
// WM_SETTEXT and WM_GETTEXT carry their text across, and other system
// messages whose parameters point at memory do not travel to other processes
// (see WindowDirectory.h). Each such call resolves the handle once to a
// local or a remote window (WindowTarget.h).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/ui/WindowMessages.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTypes.h"

namespace plat::gdi {
class Surface;
}

namespace plat::ui {

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;  // window words, 4 per word as on the device
    HINSTANCE hInstance = nullptr;
    uintptr_t hbrBackground = 0;
    const char16_t* lpszClassName = nullptr;
};

// Index values of getWindowLong / setWindowLong. Non-negative indexes address
// the class's window words (index 0 is word 0, 4 is word 1, ...); each word
// holds a pointer-sized value.
inline constexpr int GWL_WNDPROC = -4;
inline constexpr int GWL_HINSTANCE = -6;
inline constexpr int GWL_HWNDPARENT = -8;
inline constexpr int GWL_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_USERDATA = -21;
// Dialog window words.
inline constexpr int DWL_MSGRESULT = 0;
inline constexpr int DWL_DLGPROC = 4;
inline constexpr int DWL_USER = 8;

inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr UINT SWP_NOSIZE = 0x1;
inline constexpr UINT SWP_NOMOVE = 0x2;
inline constexpr UINT SWP_NOZORDER = 0x4;
inline constexpr UINT SWP_NOREDRAW = 0x8;
inline constexpr UINT SWP_NOACTIVATE = 0x10;
inline constexpr UINT SWP_SHOWWINDOW = 0x40;
inline constexpr UINT SWP_HIDEWINDOW = 0x80;
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Classes. A second registration of a name in one process fails with
// "already exists" (183). The standard control classes are always registered.
ATOM registerClass(const WNDCLASS& windowClass);
BOOL unregisterClass(std::u16string_view className);
BOOL getClassInfo(std::u16string_view className, WNDCLASS* out);
int getClassName(HWND window, char16_t* buffer, int capacity);
std::u16string className(HWND window);

HWND createWindow(DWORD exStyle, const char16_t* className, const char16_t* title, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param);
BOOL destroyWindow(HWND window);
BOOL isWindow(HWND window);
// True when `window` is a descendant of `ancestor`.
bool isChildOf(HWND window, HWND ancestor);
std::thread::id windowThread(HWND window);
// Makes the window's thread look at its queue again (a modal loop re-checks
// whether it has ended).
void wakeWindowThread(HWND window);
// Runs `call` on the thread of a window of this process among the messages
// sent to it; does not wait. False when the window or its thread is gone.
bool callOnWindowThread(HWND window, std::function<void()> call);

LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sends to a window of the calling thread, posts to one of another thread.
BOOL sendNotifyMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT callWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT defWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sends WM_COMMAND, WM_NOTIFY or WM_DRAWITEM that a parent received back to
// the control it came from as OCM_BASE + message, for controls that handle
// their own notifications. Returns the control's answer (0 when none).
inline constexpr UINT OCM_BASE = WM_USER + 0x1C00;
LRESULT reflectMessage(HWND parent, UINT message, WPARAM wParam, LPARAM lParam);

// WM_GETTEXT's answer for a window showing `text`: copies it into the buffer
// (lParam) of `capacity` (wParam) characters, cut and terminated; returns the
// characters copied.
LRESULT copyTextForGetText(std::u16string_view text, WPARAM capacity, LPARAM buffer);

LONG_PTR getWindowLong(HWND window, int index);
LONG_PTR setWindowLong(HWND window, int index, LONG_PTR value);

// Relations.
HWND getParent(HWND window);
HWND getWindow(HWND window, UINT relation);
HWND getDlgItem(HWND dialog, int id);
int getDlgCtrlID(HWND window);
std::vector<HWND> childWindows(HWND parent);  // in creation order
// Top-level windows of this process, front first.
std::vector<HWND> topLevelWindows();
// Top-level windows of the whole device: this process's (front first), then
// those of each other process of the device.
std::vector<HWND> deviceTopLevelWindows();

// Text (through WM_SETTEXT / WM_GETTEXT).
BOOL setWindowText(HWND window, std::u16string_view text);
int getWindowText(HWND window, char16_t* buffer, int capacity);
int getWindowTextLength(HWND window);
std::u16string windowText(HWND window);
// The text a window keeps (its title), read without messages; any thread may call it.
std::u16string storedWindowText(HWND window);

// State and place.
BOOL showWindow(HWND window, int command);
BOOL isWindowVisible(HWND window);
BOOL enableWindow(HWND window, BOOL enable);
BOOL isWindowEnabled(HWND window);
// Whether the stylus and keys may reach the window: it and every window it
// lies in, up to its top-level window, are enabled. A modal dialog or message
// box disables its owner, and so everything in the owner, its menu bar too.
bool acceptsInput(HWND window);
BOOL moveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Without SWP_NOZORDER a child whose `insertAfter` is one of its siblings
// moves right after it among the parent's children (the tab order); other
// values leave a child's place unchanged.
BOOL setWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL getWindowRect(HWND window, RECT* out);  // screen coordinates
BOOL getClientRect(HWND window, RECT* out);
BOOL clientToScreen(HWND window, POINT* point);
BOOL screenToClient(HWND window, POINT* point);
HWND windowFromPoint(POINT screenPoint);  // the deepest visible window there
HWND childWindowFromPoint(HWND parent, POINT clientPoint);

// Focus, activation, z-order.
HWND setFocus(HWND window);
HWND getFocus();
HWND setActiveWindow(HWND window);
HWND getActiveWindow();
BOOL setForegroundWindow(HWND window);  // also for windows of other processes
HWND getForegroundWindow();
BOOL bringWindowToTop(HWND window);
HWND setCapture(HWND window);
BOOL releaseCapture();
HWND getCapture();

// Painting. Invalid windows get WM_PAINT when their thread's queue is empty.
BOOL invalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL validateRect(HWND window, const RECT* rect);
BOOL updateWindow(HWND window);
BOOL getUpdateRect(HWND window, RECT* out, BOOL erase);
// The windows of the calling thread that wait for WM_PAINT.
HWND nextWindowToPaint();
// The top-level window that holds `window` (itself when top-level).
HWND topLevelAncestor(HWND window);
// The image a top-level window paints into, made and sized on demand; its
// children paint into their part of it.
std::shared_ptr<gdi::Surface> windowSurface(HWND topLevel);
// A top-level window was (or is about to be) drawn into; its count of such
// draws, which the device screen compares to see what to hand over.
void markWindowPainted(HWND topLevel);
uint64_t paintGeneration(HWND topLevel);
// A number that grows whenever a top-level window of this process appears,
// goes, moves, shows or hides, changes its title or comes to the front.
uint64_t windowLayoutGeneration();
// The class's background (a system colour index + 1; 0 for none).
uintptr_t classBackground(HWND window);

// Scroll bars of a window (WS_HSCROLL / WS_VSCROLL).
int setScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL getScrollInfo(HWND window, int bar, SCROLLINFO* info);
int getScrollPos(HWND window, int bar);

// Scrolls a window's contents by (dx, dy): with SW_SCROLLCHILDREN its
// children move too; with SW_INVALIDATE the window is repainted. Returns
// SIMPLEREGION (2), ERROR (0) for an unknown window.
inline constexpr UINT SW_SCROLLCHILDREN = 0x1;
inline constexpr UINT SW_INVALIDATE = 0x2;
inline constexpr UINT SW_ERASE = 0x4;
int scrollWindowEx(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip, RECT* update, UINT flags);

// Timers on the timer clock. A window timer keeps its id; a timer without a
// window gets a new id. WM_TIMER is made when the owning thread pumps.
UINT_PTR setTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL killTimer(HWND window, UINT_PTR id);

// The longest time between the taps of a double tap, in milliseconds.
UINT getDoubleClickTime();

// The message position and time of the message being handled.
DWORD getMessagePos();
DWORD getMessageTime();
void setMessagePos(POINT screenPoint);
void setMessageTime(DWORD time);

// Menus attached to top-level windows (see Menu.h).
HMENU getMenu(HWND window);
BOOL setMenu(HWND window, HMENU menu);

// Finds a top-level window of this device (this process first, then the
// other processes of the device) by class, title or both (nullptr for any).
HWND findWindow(const char16_t* className, const char16_t* title);
// The same among this process's windows only; reads no window through
// messages, so any thread may call it.
HWND findLocalWindow(const char16_t* className, const char16_t* title);
// True when the handle names a window of another process (whether or not it
// still exists there).
bool isForeignWindow(HWND window);
// True when the handle names a live window of this process.
bool isLocalWindow(HWND window);

// The device screen (240 x 320 unless set).
SIZE screenSize();
void setScreenSize(SIZE size);

// Every window proc that the window system itself gives a window may keep a
// model of its own; controls derive from this.
class WindowState {
public:
    virtual ~WindowState() = default;
};
// The model kept for a window, or nullptr. The window owns it.
WindowState* windowState(HWND window);
void setWindowState(HWND window, std::unique_ptr<WindowState> state);
template <typename T>
T* windowStateAs(HWND window) {
    return dynamic_cast<T*>(windowState(window));
}

// Forgets the windows of a thread that has ended (without messages).
void forgetWindowsOfThread(std::thread::id thread);
// Destroys every window of the calling thread (tests, program end).
void destroyAllWindowsOfThread();

}  // namespace plat::ui
