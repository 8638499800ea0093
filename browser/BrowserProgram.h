#pragma once
// QVRWeb, the browser program: its start (WinMain), the main window of class
// QVRBrowserFormClass with its message handling and layout, the navigation
// entry points, closing with the saved last page and the loading self-test.
// Everything here runs on the UI thread unless said otherwise.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/connection/ConnectionApi.h"
#include "engine/browser/widget/WidgetInstance.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowTypes.h"

namespace qvrweb {

inline constexpr char16_t kBrowserWindowClass[] = u"QVRBrowserFormClass";
inline constexpr char16_t kBrowserTitle[] = u"QVRWeb";
inline constexpr UINT kStatusBarId = 28676;
inline constexpr UINT kProgressBarId = 28677;
inline constexpr UINT_PTR kBusyTimerId = 29440;
inline constexpr UINT kBusyTimerMs = 1000;
inline constexpr int kMenuBarHeight = 26;

// The loading self-test ("qvrloop:N").
struct LoopTest {
    bool running = false;
    int index = 0;
    int loopsDone = 0;
    int loopsWanted = 0;  // 0: until the program ends
};
inline constexpr int kLoopTestPages = 11;
inline constexpr int kLoopTestPauseMs = 1500;

// How long a script waits at most for a requested page.
inline constexpr std::chrono::milliseconds kDefaultLoadWaitBound{30000};

// Program-wide state of the UI thread.
struct BrowserProgram {
    HINSTANCE instance = nullptr;
    HWND mainWindow = nullptr;
    plat::ui::HACCEL accelerators = nullptr;
    HRASCONN connection = 0;               // the stored connection handle; 0 when none is known
    bool connectionRefreshPosted = false;  // a WM_BROWSER_REFRESH_CONNECTION waits
    LoopTest loop;
    HWND menuBar = nullptr;
    plat::ui::HIMAGELIST toolbarImages = nullptr;
    plat::ui::HIMAGELIST statusIcons = nullptr;
    // Status display (WidgetEvents).
    bool progressMode = false;
    int animationFrame = 0;
    int animationSlot = 0;
    HWND progressBar = nullptr;
    // The engine's connection question in progress (any thread may ask; the
    // UI thread answers).
    std::atomic<bool> connectionQuestion{false};
    bool cancelAfterQuestion = false;
    // A page requested from the proxy whose document has not been shown yet;
    // the automation waits for it, at most until the deadline, which lies
    // loadWaitBound after the request (a script may shorten it: a page the
    // proxy holds back then lets the script go on sooner).
    std::atomic<bool> loadPending{false};
    std::chrono::steady_clock::time_point loadDeadline;
    std::chrono::milliseconds loadWaitBound{kDefaultLoadWaitBound};
    int beeps = 0;
    // A close came while a modal loop ran (a sheet, dialog or message box
    // open): the loops were ended and the close follows in the main loop,
    // once nothing on the stack still uses the widget.
    bool closeWanted = false;
};
BrowserProgram& browserProgram();

// The widget of the main window (window word 8), or null.
qvr::WidgetInstance* MainWidget(HWND mainWindow = nullptr);

int WinMain(HINSTANCE instance, HINSTANCE previous, std::u16string_view commandLine, int show);
bool InitApplication(HINSTANCE instance);
bool InitInstance(HINSTANCE instance, int show, std::u16string_view commandLine);
int RunMessageLoop();
LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Command-line and typed input: "qvrloop:N" starts the self-test,
// "qvrdrovix:<file>" imports a package and closes, anything else goes to
// NavigateTyped. A length below 1 takes the text's own length.
void Navigate(HWND window, const char16_t* text, int length, uint32_t flags);
// Hands the text (8-bit, system code page) to the widget; a null window
// means the main window. Empty input beeps.
void NavigateTyped(HWND window, const char16_t* text, int length, uint32_t flags);
// With activation 1: re-lays the window out and has the stored connection
// handle refreshed once the window is idle.
void OnActivate(HWND window, int activation);
// Lays out the widget and the status bar in the client area.
void LayoutMainWindow(HWND window);

// The exclamation sound. The device here has no sound: the beep is counted.
void ExclamationBeep();

// Marks a proxy request whose document a running automation script waits
// for (at most 30 s), and the end of that wait.
void NoteLoadStarted();
void NoteLoadEnded();

}  // namespace qvrweb
