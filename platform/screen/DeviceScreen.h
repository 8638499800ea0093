#pragma once
// The device screen on a desktop: one SDL2 window showing the device's
// screen (240 x 320 unless set) at a chosen scale, composed the way the
// handheld shows it. This is the platform's only user of SDL2.
//
// The screen paints no program's window itself: each process of the device
// hands it finished frames (see platform/ui/ScreenLink.h). The screen draws
// the navigation bar on top (the Start button with the Start menu of the
// device's programs from "\Windows\Start Menu" and its "Programs" folder, the foreground
// window's title, the clock and the OK button of a dialog that has one),
// then the windows of the other processes and above them those of the
// foreground process, each process's windows in its own z-order (so dialogs
// and message boxes lie above their owner, and a program's menu bar, which
// it paints itself, at its bottom). Taps, tap-and-hold (the stylus held
// still for kHoldMs), drags and keys go back to the window at the point or
// to the foreground window as the device's own input messages.
//
// The screen never waits for another process on its own thread: what it
// asks of the processes (their windows, whether they still answer) and what
// it sends them (input, posted messages) goes through PeerWorkers, each
// process on a thread of its own, so a process that is slow or stuck holds up
// neither the painting nor the input of the others. What the processes hand
// over is bounded: at most kMaxWindowsPerProcess windows of each are shown,
// a frame's sides are at most kMaxFrameScreens times the screen's, and the
// frames of one process hold at most kScreensPerProcess screens' worth of
// pixels; a window beyond these bounds is not shown.
//
// Closing the desktop window ends the screen only: the programs run on
// headless. One screen runs per device root; its process id is in
// <root>/system/screen/screen.pid while it runs.
//
// All calls come from the thread that opened the screen, except stop().

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/screen/PeerWorkers.h"
#include "platform/ui/ScreenLink.h"
#include "platform/ui/WindowDirectory.h"
#include "platform/ui/WindowTypes.h"

namespace plat::gdi {
class Surface;
}

namespace plat::screen {

class DeviceScreen {
public:
    static constexpr int kHoldMs = 700;
    static constexpr int kDragThreshold = 4;  // device pixels the stylus moves before a tap becomes a drag
    static constexpr size_t kMaxWindowsPerProcess = 16;
    static constexpr int kMaxFrameScreens = 2;
    static constexpr int kScreensPerProcess = 8;

    struct Options {
        int scale = 2;
        // Opens no desktop window (compose only, e.g. for measurements).
        bool offscreen = false;
    };

    // Opens the screen for the current device root. nullptr with `why` set
    // when there is no display to show it on, or another screen runs for this
    // device root.
    static std::unique_ptr<DeviceScreen> open(const Options& options, std::string* why);
    ~DeviceScreen();
    DeviceScreen(const DeviceScreen&) = delete;
    DeviceScreen& operator=(const DeviceScreen&) = delete;

    // Shows the device until the desktop window is closed or stop() is called.
    void run();
    // Ends run() within a quarter second (any thread, also a signal handler).
    void stop();

    // One round without waiting: takes the processes' notices, lays out and
    // composes, and presents when something changed (or `force`). Returns
    // whether it presented.
    bool update(bool force = false);
    // Waits until what the screen has asked of the other processes is
    // answered (at most `timeoutMs`), then updates; whether all was answered.
    bool settle(int timeoutMs);
    // What the screen shows now, at the device's size.
    const gdi::Surface& composed() const { return *composed_; }
    // The desktop window's id in the display system (0 offscreen).
    uint64_t nativeWindowId() const;

private:
    struct Frame;
    struct Shown;
    struct Press;
    struct StartEntry {
        std::u16string name;
        std::u16string target;
    };

    explicit DeviceScreen(const Options& options);
    struct ProcessView;
    // What process `pid` tells about its windows (on the thread that talks to it).
    static ProcessView askWindows(uint32_t pid);
    void noticeFrom(uint32_t pid, bool layout);
    void wake();
    void takeAnswers();
    // Asks process `pid` for its windows; they are shown when it answers.
    void refreshProcess(uint32_t pid);
    void showProcess(uint32_t pid, ProcessView view);
    // Forgets a process's windows; `removeFrames`: also their frame files
    // (a process that was killed cannot clear them away).
    void dropProcess(uint32_t pid, bool removeFrames);
    // Runs `call` on the thread that talks to process `pid`.
    void toProcess(uint32_t pid, std::function<void()> call);
    void sendInput(HWND target, const ui::ScreenInput& input);
    void showDevice(HWND foreground, bool inputPanelUp);
    void askForFrames(const std::vector<Shown>& windows);
    void lookForProcesses();
    // Takes the new frames of a process's windows within its bounds.
    void readFrames(const std::vector<Shown>& windows);
    bool readFrame(const Shown& window, size_t maxPixels);
    // Marks part of the screen (or all of it) to be composed and presented again.
    void damage(const RECT& area);
    void damageAll();
    void compose(const RECT& area);
    void drawNavigationBar();
    void paintNavigationBar(const std::u16string& title, bool okButton);
    void drawStartMenu();
    void drawInputPanel();
    bool tapInputPanel(POINT point);
    void present(const RECT& area);
    std::vector<const Shown*> frontToBack() const;
    const Shown* windowAt(POINT point) const;
    void pointerDown(POINT point);
    void pointerMove(POINT point);
    void pointerUp(POINT point);
    void holdIfDue();
    void tapNavigationBar(POINT point);
    void keyToForeground(uint32_t kind, UINT key);
    void loadStartMenu();
    RECT okButtonRect() const;
    // The notification icons from right to left with their places in the bar.
    std::vector<std::pair<const ui::ScreenIcon*, RECT>> iconPlaces() const;

    Options options_;
    SIZE size_;
    void* window_ = nullptr;    // SDL_Window*
    void* renderer_ = nullptr;  // SDL_Renderer*
    void* texture_ = nullptr;   // SDL_Texture*
    std::shared_ptr<gdi::Surface> composed_;
    std::shared_ptr<gdi::Surface> bar_;  // the navigation bar as last drawn
    std::u16string barKey_;              // what it showed
    std::atomic<bool> stopping_{false};
    std::atomic<bool> wakePending_{false};
    std::atomic<uint32_t> wakeEvent_{0};

    std::mutex noticeMutex_;
    std::map<uint32_t, bool> noticed_;  // process -> whether its windows changed beyond their frames

    std::map<uint32_t, std::vector<Shown>> processes_;       // each process's windows, front first
    std::map<uint32_t, std::vector<ui::ScreenIcon>> icons_;  // each process's notification icons
    std::map<uint64_t, std::unique_ptr<Frame>> frames_;
    HWND foreground_ = nullptr;
    std::u16string clock_;
    RECT damage_{};  // what to compose and present at the next update
    bool startMenuOpen_ = false;
    bool inputPanelUp_ = false;
    std::vector<StartEntry> startMenu_;
    std::unique_ptr<Press> press_;
    uint64_t lastScanMs_ = 0;
    std::vector<char> frameBuffer_;  // a frame file's pixels while they are copied
    // Last: its threads end before the rest of the screen goes.
    std::unique_ptr<PeerWorkers> peers_;
};

}  // namespace plat::screen
