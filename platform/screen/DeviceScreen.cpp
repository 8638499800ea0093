/*
 * Shows the device's screen: it gathers the visible windows of other processes, copies their
 * frames, composes them with a navigation bar, Start menu and input panel, and sends mouse and
 * keyboard input back. Requests posted to PeerWorkers run on its threads, while their completions
 * run through takeAnswers on the screen's own thread, where windows, frames and icons are changed.
 * Notices from processes are only recorded by noticeFrom, which then wakes the loop. Each round of
 * run handles events, then holdIfDue, then update, which applies answers and notices, rescans when
 * due, and draws the damaged area.
 */
#include "platform/screen/DeviceScreen.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/fs/DeviceRoot.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"
#include "platform/process/Process.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/screen/FrameFile.h"
#include "platform/shell/Shortcut.h"
#include "platform/shell/SpecialFolders.h"
#include "platform/text/WideText.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/ScreenLink.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/WindowStyles.h"

namespace plat::screen {

namespace fs = std::filesystem;
using ui::ForeignWindowInfo;
using ui::ScreenInput;
using ui::ScreenLink;
using ui::WindowDirectory;

namespace {

constexpr int kIdleWaitMs = 250;  // how often the screen looks for new and ended processes
constexpr int kPressWaitMs = 20;  // how often it looks whether a press has become a hold
constexpr int kStartButtonWidth = 26;
constexpr int kOkButtonWidth = 28;
constexpr int kClockWidth = 40;
constexpr int kIconWidth = 20;
constexpr int kIconSize = 16;
constexpr int kStartEntryHeight = 24;
constexpr int kStartMenuWidth = 150;
constexpr COLORREF kBarColor = RGB(0x10, 0x3A, 0x8C);
constexpr COLORREF kBarText = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kDesktopColor = RGB(0xE8, 0xEC, 0xF4);
// What another process tells is kept within reach of the screen's arithmetic:
// window places within this distance of the screen's corner.
constexpr LONG kFarOff = 1 << 16;
// The other processes the screen talks to at once, and the requests (input,
// mostly) that may wait for one of them.
constexpr size_t kMaxPeers = 64;
constexpr size_t kMaxQueuedPerPeer = 256;
// Of a process's top-level windows (front first) this many are looked at for
// the ones it shows.
constexpr size_t kMaxWindowsAsked = 256;
// The thread for what concerns the whole device rather than one process.
constexpr uint32_t kDeviceKey = 0;

// What the screen asks of a process (or of the device), once at a time.
enum PeerRequest : uint32_t {
    kInputOrPost = 0,  // each one goes
    kAskWindows = 1,
    kAskAlive = 2,
    kWakeForFrames = 3,
    kAskDevice = 4,
};

uint64_t nowMs() { return SDL_GetTicks64(); }

uint64_t handleKey(HWND window) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window)); }

// Signal 0 delivers nothing and only tests for the process. EPERM means that it exists but may not
// be signalled by this user.
bool processAlive(uint32_t pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

std::u16string clockText() {
    auto time = plat::localTime();
    char text[16];
    // Minutes are padded and hours are not: five past nine reads 9:05.
    std::snprintf(text, sizeof(text), "%u:%02u", static_cast<unsigned>(time.hour), static_cast<unsigned>(time.minute));
    return utf8ToWide(text);
}

// A left edge of 2000000000 becomes 65536, so adding an image's width to it later cannot overflow.
RECT withinReach(const RECT& r) {
    auto bound = [](LONG v) { return std::clamp(v, -kFarOff, kFarOff); };
    return RECT{bound(r.left), bound(r.top), bound(r.right), bound(r.bottom)};
}

// Starts what a shortcut names: a program's path, or the path in double
// quotation marks followed by what is given to it as one argument.
void startShortcutTarget(std::u16string_view target) {
    std::u16string_view program = target;
    std::u16string_view rest;
    if (!target.empty() && target.front() == u'"') {
        // What follows the closing quotation mark stays one argument, spaces included: "\a.exe" -x
        // y starts \a.exe with the single argument -x y. Without a closing mark all the rest is
        // the program, and a target that does not begin with a mark is taken whole as the program.
        const size_t close = target.find(u'"', 1);
        program = target.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1);
        rest = close == std::u16string_view::npos ? std::u16string_view() : target.substr(close + 1);
    }
    while (!rest.empty() && rest.front() == u' ') {
        rest.remove_prefix(1);
    }
    std::vector<std::u16string> arguments;
    if (!rest.empty()) {
        arguments.emplace_back(rest);
    }
    plat::ProcessLauncher::start(program, arguments);
}

// The right and bottom edges lie outside, so a point on the border of two adjoining rectangles
// belongs to just one of them.
bool contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The input panel's keys: four rows of ten, each key typing its character;
// the backspace and enter keys send those keys.
constexpr int kPanelRows = 4;
constexpr int kPanelColumns = 10;
constexpr char16_t kBackspaceKey = u'\b';
constexpr char16_t kEnterKey = u'\r';
// The extra array column holds each string's NUL. drawInputPanel and tapInputPanel index this
// table by the same row and column, so every row needs exactly ten characters.
const char16_t kPanelKeys[kPanelRows][kPanelColumns + 1] = {u"1234567890", u"qwertyuiop", u"asdfghjkl\b",
                                                            u"zxcvbnm .\r"};

// Backspace, enter and space have no visible character of their own, so they are drawn as arrows
// and an open box.
std::u16string keyLabel(char16_t key) {
    switch (key) {
    case kBackspaceKey: return u"\u2190";
    case kEnterKey: return u"\u21B5";
    case u' ': return u"\u2423";
    default: return std::u16string(1, key);
    }
}

}  // namespace

// The last whole copy taken of a window's frame.
struct DeviceScreen::Frame {
    uint32_t sequence = 1;  // odd: nothing taken yet
    std::shared_ptr<gdi::Surface> image;
};

// One window as its process last reported it. It is a snapshot: place, style and title can be out
// of date until the next refreshProcess is answered.
struct DeviceScreen::Shown {
    HWND handle = nullptr;
    uint32_t pid = 0;
    ForeignWindowInfo info;
    std::u16string title;
};

// What a process tells about its windows: the ones it shows (front first,
// at most kMaxWindowsPerProcess) and its notification icons.
struct DeviceScreen::ProcessView {
    // When false, showProcess drops the process instead of recording an empty list of windows.
    bool answers = false;
    std::vector<Shown> windows;
    std::vector<ui::ScreenIcon> icons;
};

// The mouse press in progress. It starts as neither drag nor hold and can become one of them but
// not both: pointerMove ignores a held press and holdIfDue a dragged one. Nothing is sent to the
// target at first, since whether it is a tap, a drag or a hold depends on what follows.
struct DeviceScreen::Press {
    POINT at;
    uint64_t since = 0;
    HWND target = nullptr;
    bool dragging = false;
    bool held = false;
};

// Checks for another live screen, makes the image and the SDL objects, and only then sets the
// notice handler and writes the pid file. From the moment the object exists, a failed step returns
// without cleaning up by hand, as the destructor releases what was made so far.
std::unique_ptr<DeviceScreen> DeviceScreen::open(const Options& options, std::string* why) {
    auto fail = [why](const std::string& text) {
        if (why) {
            *why = text;
        }
        return nullptr;
    };
    {
        std::ifstream in(ScreenLink::pidFile());
        uint32_t pid = 0;
        // A file left by a process that has ended does not count, nor does one that names this
        // very process.
        if (in >> pid && pid != plat::processId() && processAlive(pid)) {
            return fail("a screen already shows this device (process " + std::to_string(pid) + ")");
        }
    }
    std::unique_ptr<DeviceScreen> screen(new DeviceScreen(options));
    if (!screen->composed_) {
        return fail("the device's screen image cannot be made");
    }
    if (!options.offscreen) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            return fail(std::string("no display: ") + SDL_GetError());
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        auto* window = SDL_CreateWindow("Velmora device", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        screen->size_.cx * options.scale, screen->size_.cy * options.scale, 0);
        if (!window) {
            // window_ is not set yet, so the destructor would not give the video subsystem back;
            // after this point it does.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return fail(std::string("the desktop window cannot be opened: ") + SDL_GetError());
        }
        screen->window_ = window;
        auto* renderer = SDL_CreateRenderer(window, -1, 0);
        if (!renderer) {
            return fail(std::string("the desktop window cannot be drawn: ") + SDL_GetError());
        }
        screen->renderer_ = renderer;
        screen->texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                             screen->size_.cx, screen->size_.cy);
        if (!screen->texture_) {
            return fail(std::string("the desktop window cannot be drawn: ") + SDL_GetError());
        }
        // The event type that wake() pushes to end SDL_WaitEventTimeout early.
        screen->wakeEvent_ = SDL_RegisterEvents(1);
        SDL_StartTextInput();
    }
    ui::WindowDirectory::publish();
    DeviceScreen* raw = screen.get();
    // The handler keeps a plain pointer to the screen, so the destructor has to clear it before
    // anything else goes.
    WindowDirectory::setScreenNoticeHandler([raw](uint32_t pid, bool layout) { raw->noticeFrom(pid, layout); });
    {
        fs::path pidFile = ScreenLink::pidFile();
        std::error_code ec;
        fs::create_directories(pidFile.parent_path() / "frames", ec);
        std::ofstream out(pidFile, std::ios::trunc);
        // This is what the next screen's open reads to learn that the device is taken.
        out << plat::processId() << "\n";
    }
    screen->loadStartMenu();
    screen->lookForProcesses();
    return screen;
}

DeviceScreen::DeviceScreen(const Options& options)
    : options_(options),
      size_(ui::screenSize()),
      peers_(std::make_unique<PeerWorkers>(kMaxPeers, kMaxQueuedPerPeer, [this] { wake(); })) {
    // run divides mouse positions by the scale, so it has to be at least 1.
    options_.scale = std::max(1, options_.scale);
    composed_ = gdi::Surface::create(size_.cx, size_.cy, kDesktopColor);
}

DeviceScreen::~DeviceScreen() {
    // The sources of new work go first: the notice handler, then the peers, whose tasks and wake
    // callback hold this pointer. Frames and SDL objects are released after that.
    WindowDirectory::setScreenNoticeHandler(nullptr);
    peers_.reset();
    {
        std::ifstream in(ScreenLink::pidFile());
        uint32_t pid = 0;
        // Another screen may have written its own pid since, and its file must stay.
        if (in >> pid && pid == plat::processId()) {
            in.close();
            std::error_code ec;
            fs::remove(ScreenLink::pidFile(), ec);
        }
    }
    frames_.clear();
    if (texture_) {
        SDL_DestroyTexture(static_cast<SDL_Texture*>(texture_));
    }
    if (renderer_) {
        SDL_DestroyRenderer(static_cast<SDL_Renderer*>(renderer_));
    }
    if (window_) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

uint64_t DeviceScreen::nativeWindowId() const {
    if (!window_) {
        return 0;
    }
    SDL_SysWMinfo info;
    // SDL reads the version to learn which layout of the structure the caller was built with, so
    // it must be filled in before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window_), &info)) {
        return 0;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) {
        return static_cast<uint64_t>(info.info.x11.window);
    }
#endif
    return 0;
}

void DeviceScreen::stop() {
    // Only the flag: safe in a signal handler; run() looks at it at least
    // every quarter second.
    stopping_ = true;
}

void DeviceScreen::noticeFrom(uint32_t pid, bool layout) {
    {
        std::lock_guard lock(noticeMutex_);
        // Notices of one process merge until update takes them. A layout notice followed by a
        // plain frame notice stays a layout notice, so the refresh it asks for is not lost.
        noticed_[pid] = noticed_[pid] || layout;
    }
    wake();
}

void DeviceScreen::wake() {
    const uint32_t type = wakeEvent_;
    // At most one wake event is under way: the first caller sets the flag and pushes, and later
    // ones find it set until run clears it. A burst of notices therefore costs one event.
    if (type && !wakePending_.exchange(true)) {
        SDL_Event event{};
        event.type = type;
        SDL_PushEvent(&event);
    }
}

void DeviceScreen::takeAnswers() {
    // Runs the answers on the calling thread, which makes it the one place where the workers'
    // results enter the screen's state. An answer may itself post new requests.
    for (auto& completion : peers_->takeCompleted()) {
        completion();
    }
}

// Waits until the peers are idle or the time is up, running answers between the waits because one
// answer can lead to another request, as showProcess does through askForFrames. A timeout of 0 or
// less still makes one pass. The peers are asked once more after update, since that may post
// requests too.
bool DeviceScreen::settle(int timeoutMs) {
    const uint64_t end = nowMs() + static_cast<uint64_t>(std::max(0, timeoutMs));
    bool idle = false;
    for (;;) {
        const uint64_t now = nowMs();
        idle = peers_->waitIdle(now < end ? static_cast<int>(end - now) : 0);
        takeAnswers();
        // What was taken may have asked for more.
        if ((idle && peers_->waitIdle(0)) || nowMs() >= end) {
            break;
        }
    }
    update();
    return idle && peers_->waitIdle(0);
}

// Hands a call to the process's queue so that the screen does not wait for the receiver. The null
// return means there is nothing to run on the screen's thread afterwards.
void DeviceScreen::toProcess(uint32_t pid, std::function<void()> call) {
    peers_->post(pid, kInputOrPost, [call = std::move(call)]() -> PeerWorkers::Completion {
        call();
        return nullptr;
    });
}

void DeviceScreen::sendInput(HWND target, const ScreenInput& input) {
    toProcess(WindowDirectory::ownerProcess(target),
              [target, input] { WindowDirectory::sendScreenInput(target, input); });
}

void DeviceScreen::loadStartMenu() {
    startMenu_.clear();
    // The shortcuts of the Start menu's own folder first (where an installer
    // puts the suite's), then those of its Programs folder, each sorted by name.
    for (auto folderId : {plat::shell::SpecialFolder::StartMenu, plat::shell::SpecialFolder::Programs}) {
        // The folder goes by two names here: its device path, from which shortcutTarget gets the
        // link, and its host path, which is listed. A folder that is not there is passed over.
        const std::u16string devicePrefix = plat::shell::specialFolderPath(folderId) + u"\\";
        auto folder = plat::hostPathFor(plat::shell::specialFolderPath(folderId));
        std::error_code ec;
        if (!folder || !fs::is_directory(*folder, ec)) {
            continue;
        }
        std::vector<fs::path> links;
        for (const auto& entry : fs::directory_iterator(*folder, ec)) {
            if (wideEqualsNoCase(utf8ToWide(entry.path().extension().string()), u".lnk")) {
                links.push_back(entry.path());
            }
        }
        std::sort(links.begin(), links.end());
        for (const auto& link : links) {
            auto target = plat::shortcutTarget(devicePrefix + utf8ToWide(link.filename().string()));
            // A link without a readable target gets no entry.
            if (target) {
                startMenu_.push_back({utf8ToWide(link.stem().string()), *target});
            }
        }
    }
}

// The regular sweep. A pid seen for the first time gets a refresh, a known one that is no longer
// listed is dropped, and one still listed is asked whether it answers. It also asks for missing
// frames, for the foreground window and the input panel's state, and marks the bar when the
// clock's text has changed.
void DeviceScreen::lookForProcesses() {
    lastScanMs_ = nowMs();
    std::set<uint32_t> live;
    for (uint32_t pid : WindowDirectory::otherProcessIds()) {
        live.insert(pid);
        if (!processes_.count(pid)) {
            refreshProcess(pid);
        }
    }
    // The tasks below run on the peers' threads; only what they hand back
    // (run on this thread) touches the screen.
    std::vector<uint32_t> ended;
    for (const auto& entry : processes_) {
        const uint32_t pid = entry.first;
        if (!live.count(pid)) {
            ended.push_back(pid);
            continue;
        }
        peers_->post(pid, kAskAlive, [this, pid]() -> PeerWorkers::Completion {
            if (WindowDirectory::processAnswers(pid)) {
                return nullptr;
            }
            return [this, pid] { dropProcess(pid, true); };
        });
    }
    // Dropped in a second loop because dropProcess erases from processes_, which would invalidate
    // the iterator of the loop above.
    for (uint32_t pid : ended) {
        // Frame files are removed only when the process is really gone; one that is alive but no
        // longer listed keeps them.
        dropProcess(pid, !processAlive(pid));
    }
    for (const auto& [pid, windows] : processes_) {
        askForFrames(windows);
    }
    peers_->post(kDeviceKey, kAskDevice, [this]() -> PeerWorkers::Completion {
        HWND foreground = WindowDirectory::foreground();
        bool panel = ui::inputPanelUp();
        return [this, foreground, panel] { showDevice(foreground, panel); };
    });
    auto clock = clockText();
    // The sweep runs several times a second while this text changes once a minute, so the
    // comparison spares needless drawing.
    if (clock != clock_) {
        clock_ = clock;
        damage(RECT{0, 0, size_.cx, ui::kTaskBarHeight});
    }
}

// The foreground window decides the stacking order and the panel covers the lower part of the
// screen, so a change in either marks everything for drawing.
void DeviceScreen::showDevice(HWND foreground, bool inputPanelUp) {
    if (foreground != foreground_) {
        foreground_ = foreground;
        damageAll();
    }
    if (inputPanelUp != inputPanelUp_) {
        inputPanelUp_ = inputPanelUp;
        damageAll();
    }
}

// A process hands its frames over when its queue runs empty. One that was
// running before this screen opened (or while it was away) and sits idle has
// not seen the screen yet: a message wakes it, at every look until its
// frames are there (a process looks for the screen at most every quarter second).
void DeviceScreen::askForFrames(const std::vector<Shown>& windows) {
    std::vector<HWND> waiting;
    for (const auto& shown : windows) {
        auto frame = frames_.find(handleKey(shown.handle));
        if (frame == frames_.end() || !frame->second || !frame->second->image) {
            waiting.push_back(shown.handle);
        }
    }
    // Also guards windows.front() below: an empty list has nothing waiting and ends here.
    if (waiting.empty()) {
        return;
    }
    peers_->post(windows.front().pid, kWakeForFrames, [waiting]() -> PeerWorkers::Completion {
        for (HWND handle : waiting) {
            WindowDirectory::postForeign(handle, WM_NULL, 0, 0);
        }
        return nullptr;
    });
}

void DeviceScreen::dropProcess(uint32_t pid, bool removeFrames) {
    // What was asked of it and not yet answered no longer matters.
    peers_->forget(pid);
    icons_.erase(pid);
    auto it = processes_.find(pid);
    if (it == processes_.end()) {
        return;
    }
    // processes_ is the record of which handles belong to this pid, so their frames have to be
    // dropped before its entry is erased.
    for (const auto& shown : it->second) {
        frames_.erase(handleKey(shown.handle));
        if (removeFrames) {
            std::error_code ec;
            fs::remove(ScreenLink::frameFile(shown.handle), ec);
        }
    }
    processes_.erase(it);
    damageAll();
}

// Runs on a worker thread, so it fills a view of its own and touches none of the screen's members.
// A process that does not answer is asked nothing further.
DeviceScreen::ProcessView DeviceScreen::askWindows(uint32_t pid) {
    ProcessView view;
    view.answers = WindowDirectory::processAnswers(pid);
    if (!view.answers) {
        return view;
    }
    std::vector<HWND> handles = WindowDirectory::foreignTopLevel(pid);
    if (handles.size() > kMaxWindowsAsked) {
        handles.resize(kMaxWindowsAsked);
    }
    for (HWND handle : handles) {
        if (view.windows.size() >= kMaxWindowsPerProcess) {
            break;  // the windows further back are not shown
        }
        // A process shows its own windows only.
        if (WindowDirectory::ownerProcess(handle) != pid) {
            continue;
        }
        auto info = WindowDirectory::foreignInfo(handle);
        // No info means that the window could not be read, for instance because it closed after
        // the list was taken. Hidden and child windows are passed over as well and do not count
        // toward the limit.
        if (!info || !(info->style & WS_VISIBLE) || (info->style & WS_CHILD)) {
            continue;
        }
        Shown shown;
        shown.handle = handle;
        shown.pid = pid;
        shown.info = *info;
        shown.info.rect = withinReach(info->rect);
        shown.title = WindowDirectory::foreignText(handle);
        view.windows.push_back(std::move(shown));
    }
    view.icons = WindowDirectory::foreignIcons(pid);
    return view;
}

void DeviceScreen::refreshProcess(uint32_t pid) {
    peers_->post(pid, kAskWindows, [this, pid]() -> PeerWorkers::Completion {
        auto view = std::make_shared<ProcessView>(askWindows(pid));
        // The shared view carries the answer from the worker to showProcess, which runs only when
        // takeAnswers calls this completion.
        return [this, pid, view] { showProcess(pid, std::move(*view)); };
    });
}

// Replaces what is known of a process with its new answer. Frames of windows that are no longer
// listed are released, while those of the remaining windows are kept, so these stay visible even
// if no new frame can be read yet.
void DeviceScreen::showProcess(uint32_t pid, ProcessView view) {
    if (!view.answers) {
        dropProcess(pid, true);
        return;
    }
    std::set<uint64_t> kept;
    for (const auto& shown : view.windows) {
        kept.insert(handleKey(shown.handle));
    }
    if (auto old = processes_.find(pid); old != processes_.end()) {
        for (const auto& shown : old->second) {
            if (!kept.count(handleKey(shown.handle))) {
                frames_.erase(handleKey(shown.handle));
            }
        }
    }
    // The order matters: readFrames goes first so that askForFrames wakes the process only for
    // windows still without an image, and both need the list before it is moved into processes_.
    readFrames(view.windows);
    askForFrames(view.windows);
    processes_[pid] = std::move(view.windows);
    icons_[pid] = std::move(view.icons);
    damageAll();
}

// The windows of one process share a pixel budget of kScreensPerProcess screens. As the list is
// front first, the windows in front get their share before those behind.
void DeviceScreen::readFrames(const std::vector<Shown>& windows) {
    auto pixelsOf = [this](const Shown& shown) -> size_t {
        auto frame = frames_.find(handleKey(shown.handle));
        if (frame == frames_.end() || !frame->second || !frame->second->image) {
            return 0;
        }
        const auto& image = *frame->second->image;
        return static_cast<size_t>(image.width()) * static_cast<size_t>(image.height());
    };
    const size_t budget = static_cast<size_t>(size_.cx) * static_cast<size_t>(size_.cy) * kScreensPerProcess;
    size_t held = 0;
    for (const auto& shown : windows) {
        held += pixelsOf(shown);
    }
    for (const auto& shown : windows) {
        const size_t others = held - pixelsOf(shown);
        // With a budget of 300000 pixels and 250000 held by the others, this window may take
        // 50000. When the others already fill the budget it gets 0; the test is needed because the
        // unsigned subtraction would wrap.
        readFrame(shown, budget > others ? budget - others : 0);
        held = others + pixelsOf(shown);
    }
}

// Takes a whole copy of the window's frame when the owner has written a new
// one; a frame being written is taken at the next notice, one beyond the
// bounds is not shown.
bool DeviceScreen::readFrame(const Shown& window, size_t maxPixels) {
    // The entry is made even if no frame can be read, so an entry in frames_ does not promise an
    // image; its users test for both.
    auto& frame = frames_[handleKey(window.handle)];
    if (!frame) {
        frame = std::make_unique<Frame>();
    }
    const FrameLimits limits{size_.cx * kMaxFrameScreens, size_.cy * kMaxFrameScreens, maxPixels};
    FrameCopy copy =
        copyFrameFile(ScreenLink::frameFile(window.handle), frame->sequence, limits, frame->image, frameBuffer_);
    auto placeOf = [&window](const gdi::Surface& image) {
        return RECT{window.info.rect.left, window.info.rect.top, window.info.rect.left + image.width(),
                    window.info.rect.top + image.height()};
    };
    // A refused frame also takes down the image shown before it. The area is marked while the old
    // image can still tell its size.
    if (copy.result == FrameCopy::Result::Refused && frame->image) {
        damage(placeOf(*frame->image));
        frame->image.reset();
        return false;
    }
    if (copy.result != FrameCopy::Result::Taken) {
        return false;
    }
    // A new surface can be smaller than the old one, so the old area is marked too. A window going
    // from 200 to 150 pixels wide would otherwise leave its right 50 pixels standing.
    if (frame->image && frame->image != copy.image) {
        damage(placeOf(*frame->image));
    }
    frame->sequence = copy.sequence;
    frame->image = std::move(copy.image);
    damage(placeOf(*frame->image));
    return true;
}

// Puts the windows of the foreground window's process first and then the other processes in the
// order of processes_, keeping the order within each. The pointers lead into processes_, so they
// hold only until that map or its lists change.
std::vector<const DeviceScreen::Shown*> DeviceScreen::frontToBack() const {
    std::vector<const Shown*> order;
    uint32_t front = foreground_ ? WindowDirectory::ownerProcess(foreground_) : 0;
    auto add = [&order](const std::vector<Shown>& windows) {
        for (const auto& shown : windows) {
            if ((shown.info.style & WS_VISIBLE) && !(shown.info.style & WS_CHILD)) {
                order.push_back(&shown);
            }
        }
    };
    if (auto it = processes_.find(front); it != processes_.end()) {
        add(it->second);
    }
    for (const auto& [pid, windows] : processes_) {
        if (pid != front) {
            add(windows);
        }
    }
    return order;
}

// Goes from front to back, so the first window that contains the point is the one on top.
const DeviceScreen::Shown* DeviceScreen::windowAt(POINT point) const {
    for (const Shown* shown : frontToBack()) {
        if (contains(shown->info.rect, point)) {
            return shown;
        }
    }
    return nullptr;
}

// On a screen 240 wide this runs from 172 to 198, which ends 2 pixels before the clock at 200.
// Drawing and tapping share it, so they cannot drift apart.
RECT DeviceScreen::okButtonRect() const {
    return RECT{size_.cx - kClockWidth - kOkButtonWidth, 2, size_.cx - kClockWidth - 2, ui::kTaskBarHeight - 2};
}

std::vector<std::pair<const ui::ScreenIcon*, RECT>> DeviceScreen::iconPlaces() const {
    std::vector<std::pair<const ui::ScreenIcon*, RECT>> places;
    bool okButton = false;
    for (const Shown* shown : frontToBack()) {
        if (!shown->title.empty()) {
            okButton = shown->info.exStyle & WS_EX_CAPTIONOKBTN;
            break;
        }
    }
    // Icons run leftward from the clock, or from the ok button when there is one. On a screen 240
    // wide without the button, right starts at 200; the first icon covers 182 to 198 and the next
    // 162 to 178. With the button it starts at 172.
    int right = size_.cx - kClockWidth - (okButton ? kOkButtonWidth : 0);
    const int top = (ui::kTaskBarHeight - kIconSize) / 2;
    for (const auto& [pid, icons] : icons_) {
        for (const auto& icon : icons) {
            int left = right - kIconWidth;
            places.push_back({&icon, RECT{left + 2, top, left + 2 + kIconSize, top + kIconSize}});
            right = left;
        }
    }
    return places;
}

void DeviceScreen::drawNavigationBar() {
    // The title is the front window's; an untitled popup (a menu) keeps the
    // title of the window under it.
    const Shown* front = nullptr;
    for (const Shown* shown : frontToBack()) {
        if (!shown->title.empty()) {
            front = shown;
            break;
        }
    }
    bool okButton = front && (front->info.exStyle & WS_EX_CAPTIONOKBTN);
    // The bar is drawn again only when what it shows changed.
    std::u16string key = (front ? front->title : std::u16string()) + u'\n' + clock_ + (okButton ? u"\nok" : u"\n") +
                         (startMenuOpen_ ? u"\nstart" : u"\n");
    // What paintNavigationBar shows has to be part of the key, or a change would leave the old bar
    // standing. The places of the icons need no entry, as they follow from the number of tips and
    // the ok flag.
    for (const auto& [icon, place] : iconPlaces()) {
        key += u'\n' + icon->tip;
    }
    if (!bar_ || key != barKey_) {
        bar_ = gdi::Surface::create(size_.cx, ui::kTaskBarHeight);
        barKey_ = key;
        if (bar_) {
            paintNavigationBar(front ? front->title : std::u16string(u"Start"), okButton);
        }
    }
    if (bar_) {
        gdi::DeviceContext(composed_).drawSurface(0, 0, *bar_);
    }
}

void DeviceScreen::paintNavigationBar(const std::u16string& titleText, bool okButton) {
    gdi::DeviceContext dc(bar_);
    RECT bar{0, 0, size_.cx, ui::kTaskBarHeight};
    dc.fillRect(bar, kBarColor);
    // The Start button: the four-coloured flag.
    const COLORREF flag[4] = {RGB(0xE0, 0x40, 0x30), RGB(0x40, 0xB0, 0x40), RGB(0x30, 0x70, 0xE0),
                              RGB(0xF0, 0xC0, 0x20)};
    // i % 2 picks the column and i / 2 the row: squares begin at 5 or 13 and are 7 wide, which
    // leaves a gap of 1 pixel.
    for (int i = 0; i < 4; ++i) {
        int x = 5 + (i % 2) * 8;
        int y = 5 + (i / 2) * 8;
        dc.fillRect(RECT{x, y, x + 7, y + 7}, flag[i]);
    }
    if (startMenuOpen_) {
        dc.invertRect(RECT{1, 1, kStartButtonWidth - 1, ui::kTaskBarHeight - 1});
    }
    dc.setBkMode(gdi::TRANSPARENT);
    dc.setTextColor(kBarText);
    // The notification icons, each a badge with the first letter of its tip.
    int titleRight = size_.cx - kClockWidth - (okButton ? kOkButtonWidth : 0) - 2;
    for (const auto& [icon, place] : iconPlaces()) {
        dc.fillRect(place, RGB(0x6C, 0xA8, 0xF0));
        dc.setTextColor(kBarText);
        std::u16string letter = icon->tip.empty() ? std::u16string(u"*") : icon->tip.substr(0, 1);
        RECT box = place;
        dc.drawText(letter, box, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_CENTER | gdi::DT_NOPREFIX);
        // Icons come from right to left, so the title's edge ends up 4 pixels before the leftmost
        // one, and a longer title is cut with an ellipsis.
        titleRight = std::min<int>(titleRight, place.left - 4);
    }
    RECT title{kStartButtonWidth + 2, 0, titleRight, ui::kTaskBarHeight};
    dc.drawText(titleText, title,
                gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_LEFT | gdi::DT_NOPREFIX | gdi::DT_END_ELLIPSIS);
    RECT clock{size_.cx - kClockWidth, 0, size_.cx - 2, ui::kTaskBarHeight};
    dc.drawText(clock_, clock, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_RIGHT | gdi::DT_NOPREFIX);
    if (okButton) {
        RECT ok = okButtonRect();
        dc.fillRect(ok, kBarText);
        dc.setTextColor(kBarColor);
        dc.drawText(u"ok", ok, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_CENTER | gdi::DT_NOPREFIX);
    }
}

void DeviceScreen::drawStartMenu() {
    if (!startMenuOpen_) {
        return;
    }
    gdi::DeviceContext dc(composed_);
    // One row is kept for the "(no programs)" line when the menu is empty. Three entries give a
    // height of 3 * 24 + 2 = 74, the 2 being the border above and below.
    int entries = std::max<int>(1, static_cast<int>(startMenu_.size()));
    RECT menu{0, ui::kTaskBarHeight, kStartMenuWidth, ui::kTaskBarHeight + entries * kStartEntryHeight + 2};
    dc.fillRect(menu, RGB(0xFF, 0xFF, 0xFF));
    dc.selectBrush(gdi::hollowBrush());
    dc.rectangle(menu);
    dc.setBkMode(gdi::TRANSPARENT);
    dc.setTextColor(RGB(0, 0, 0));
    if (startMenu_.empty()) {
        RECT line{6, menu.top + 1, menu.right - 4, menu.top + 1 + kStartEntryHeight};
        dc.drawText(u"(no programs)", line, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX);
        return;
    }
    for (size_t i = 0; i < startMenu_.size(); ++i) {
        // Rows begin 1 pixel below the menu's top; pointerDown takes off the same pixel to turn a
        // press into an index.
        RECT line{6, menu.top + 1 + static_cast<LONG>(i) * kStartEntryHeight, menu.right - 4,
                  menu.top + 1 + static_cast<LONG>(i + 1) * kStartEntryHeight};
        dc.drawText(startMenu_[i].name, line,
                    gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX | gdi::DT_END_ELLIPSIS);
    }
}

void DeviceScreen::drawInputPanel() {
    if (!inputPanelUp_) {
        return;
    }
    gdi::DeviceContext dc(composed_);
    const int top = size_.cy - ui::kInputPanelHeight;
    const int keyWidth = size_.cx / kPanelColumns;
    const int keyHeight = ui::kInputPanelHeight / kPanelRows;
    dc.fillRect(RECT{0, top, size_.cx, size_.cy}, RGB(0xD0, 0xD4, 0xDC));
    dc.setBkMode(gdi::TRANSPARENT);
    dc.setTextColor(RGB(0, 0, 0));
    for (int row = 0; row < kPanelRows; ++row) {
        for (int column = 0; column < kPanelColumns; ++column) {
            // Each key is drawn 1 pixel smaller on every side, so the panel's ground shows as
            // 2-pixel lines between them.
            RECT key{column * keyWidth + 1, top + row * keyHeight + 1, (column + 1) * keyWidth - 1,
                     top + (row + 1) * keyHeight - 1};
            dc.fillRect(key, RGB(0xFF, 0xFF, 0xFF));
            dc.drawText(keyLabel(kPanelKeys[row][column]), key,
                        gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_CENTER | gdi::DT_NOPREFIX);
        }
    }
}

// True means that the panel took the press, which then must not reach a window lying under it.
bool DeviceScreen::tapInputPanel(POINT point) {
    const int top = size_.cy - ui::kInputPanelHeight;
    if (!inputPanelUp_ || point.y < top || point.y >= size_.cy || point.x < 0 || point.x >= size_.cx) {
        return false;
    }
    int row = (point.y - top) / (ui::kInputPanelHeight / kPanelRows);
    int column = point.x / (size_.cx / kPanelColumns);
    // Whole-number key sizes can leave a strip beyond the last key: a width of 245 gives columns
    // of 24, and x = 242 falls in column 10, past the table. Such a press types nothing but still
    // counts as the panel's.
    if (row >= kPanelRows || column >= kPanelColumns) {
        return true;
    }
    char16_t key = kPanelKeys[row][column];
    if (key == kBackspaceKey || key == kEnterKey) {
        keyToForeground(static_cast<uint32_t>(ScreenInput::Kind::Key), key == kBackspaceKey ? VK_BACK : VK_RETURN);
    } else {
        keyToForeground(static_cast<uint32_t>(ScreenInput::Kind::Char), key);
    }
    return true;
}

void DeviceScreen::damage(const RECT& area) {
    // Damage is kept as one bounding rectangle, so two small changes in opposite corners mark the
    // whole screen. Clipping to the screen keeps present from reading rows the image does not
    // have.
    damage_ = gdi::unionRect(damage_, gdi::intersectRect(area, RECT{0, 0, size_.cx, size_.cy}));
}

void DeviceScreen::damageAll() { damage_ = RECT{0, 0, size_.cx, size_.cy}; }

void DeviceScreen::compose(const RECT& area) {
    // Back to front, starting at the highest window whose frame covers the
    // whole area: what lies under it (other windows, the desktop) is not seen.
    std::vector<std::pair<const Shown*, const gdi::Surface*>> layers;
    bool covered = false;
    for (const Shown* shown : frontToBack()) {
        auto frame = frames_.find(handleKey(shown->handle));
        if (frame == frames_.end() || !frame->second || !frame->second->image) {
            continue;
        }
        const gdi::Surface* image = frame->second->image.get();
        const RECT place{shown->info.rect.left, shown->info.rect.top, shown->info.rect.left + image->width(),
                         shown->info.rect.top + image->height()};
        if (gdi::intersectRect(place, area).isEmpty()) {
            continue;
        }
        layers.push_back({shown, image});
        // The overlap equals the area only if the frame contains all of it, and then nothing
        // further back can show through, so the walk ends.
        if (gdi::intersectRect(place, area) == area) {
            covered = true;
            break;
        }
    }
    gdi::DeviceContext dc(composed_);
    dc.setClipRect(area);
    if (!covered) {
        dc.fillRect(area, kDesktopColor);
    }
    // The layers were gathered front first, so they are drawn in reverse and the front window
    // comes last.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        dc.drawSurface(it->first->info.rect.left, it->first->info.rect.top, *it->second);
    }
    // The panel, bar and menu follow the windows so that they lie on top of them. The panel and
    // the bar are drawn only when the area reaches them.
    if (inputPanelUp_ && area.bottom > size_.cy - ui::kInputPanelHeight) {
        drawInputPanel();
    }
    if (area.top < ui::kTaskBarHeight) {
        drawNavigationBar();
    }
    drawStartMenu();
}

// Hands the composed area to the desktop window's texture, which is drawn
// stretched to the scale.
void DeviceScreen::present(const RECT& area) {
    if (!renderer_) {
        return;
    }
    // Cairo may still be holding drawing back, and the pixels are read directly below.
    composed_->flushCairo();
    // The distance between rows is measured from two row addresses because a surface may pad its
    // rows. An image of a single row has no second address, so 4 bytes per pixel are assumed.
    int pitch = size_.cy > 1 ? static_cast<int>(reinterpret_cast<const char*>(composed_->row(1)) -
                                                reinterpret_cast<const char*>(composed_->row(0)))
                             : size_.cx * 4;
    auto* texture = static_cast<SDL_Texture*>(texture_);
    auto* renderer = static_cast<SDL_Renderer*>(renderer_);
    const SDL_Rect part{static_cast<int>(area.left), static_cast<int>(area.top),
                        static_cast<int>(area.right - area.left), static_cast<int>(area.bottom - area.top)};
    // Only the changed part is uploaded, yet the whole texture is drawn below, since SDL does not
    // promise that the back buffer keeps its contents after a present.
    SDL_UpdateTexture(texture, &part, composed_->row(part.y) + part.x, pitch);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

// One turn of the screen's work, true when something was drawn. Answers are applied first so that
// notices are judged by the latest list of windows, and force draws everything even if nothing has
// changed.
bool DeviceScreen::update(bool force) {
    takeAnswers();
    std::map<uint32_t, bool> noticed;
    {
        std::lock_guard lock(noticeMutex_);
        // Swapped out under the lock and worked through after it is released, so noticeFrom never
        // waits for frames to be read.
        noticed.swap(noticed_);
    }
    bool layoutNoticed = false;
    for (const auto& [pid, layout] : noticed) {
        auto known = processes_.find(pid);
        // A pid not known yet is refreshed even for a plain frame notice, as there is no list of
        // windows to read frames for.
        if (layout || known == processes_.end()) {
            refreshProcess(pid);
            layoutNoticed = true;
            continue;
        }
        // Only new frames: the windows stay where they are.
        readFrames(known->second);
    }
    if (layoutNoticed || nowMs() - lastScanMs_ >= static_cast<uint64_t>(kIdleWaitMs)) {
        lookForProcesses();
    }
    if (force) {
        damageAll();
    }
    if (damage_.isEmpty()) {
        return false;
    }
    const RECT area = damage_;
    // Cleared before drawing, so anything marked from here on counts for the next update.
    damage_ = RECT{};
    compose(area);
    present(area);
    return true;
}

void DeviceScreen::tapNavigationBar(POINT point) {
    if (point.x < kStartButtonWidth) {
        startMenuOpen_ = !startMenuOpen_;
        if (startMenuOpen_) {
            // Read again at each opening, so shortcuts added or removed since the last time are
            // taken into account.
            loadStartMenu();
        }
        damageAll();
        return;
    }
    for (const auto& [icon, place] : iconPlaces()) {
        if (contains(place, point)) {
            if (icon->callbackMessage) {
                // Copied because icon points into icons_, while the call runs later on another
                // thread, when that entry may have been replaced.
                const ui::ScreenIcon tapped = *icon;
                toProcess(WindowDirectory::ownerProcess(tapped.window), [tapped] {
                    ui::postMessage(tapped.window, tapped.callbackMessage, tapped.id, WM_LBUTTONDOWN);
                });
            }
            return;
        }
    }
    const Shown* front = frontToBack().empty() ? nullptr : frontToBack().front();
    if (front && (front->info.exStyle & WS_EX_CAPTIONOKBTN) && contains(okButtonRect(), point)) {
        HWND target = front->handle;
        toProcess(front->pid, [target] { ui::postMessage(target, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0); });
    }
}

// Tries the layers from the top: an open Start menu, the navigation bar, the input panel, then the
// windows. A press with the menu open closes it and goes no further, whether or not it hit an
// entry.
void DeviceScreen::pointerDown(POINT point) {
    if (startMenuOpen_) {
        startMenuOpen_ = false;
        damageAll();
        // A press 30 pixels below the bar gives (30 - 1) / 24 = 1, the second entry. Division
        // rounds toward zero, so a point just above the menu would also give 0; the test on
        // point.y below keeps it out.
        int index = (point.y - ui::kTaskBarHeight - 1) / kStartEntryHeight;
        if (point.x < kStartMenuWidth && point.y >= ui::kTaskBarHeight && index >= 0 &&
            index < static_cast<int>(startMenu_.size())) {
            startShortcutTarget(startMenu_[static_cast<size_t>(index)].target);
        }
        return;
    }
    if (point.y < ui::kTaskBarHeight) {
        tapNavigationBar(point);
        return;
    }
    if (tapInputPanel(point)) {
        return;
    }
    const Shown* shown = windowAt(point);
    if (!shown) {
        return;
    }
    press_ = std::make_unique<Press>();
    press_->at = point;
    press_->since = nowMs();
    press_->target = shown->handle;
    // Compares the owning processes rather than the windows: a press within the process already in
    // front asks for no change.
    if (foreground_ && WindowDirectory::ownerProcess(foreground_) != shown->pid) {
        HWND target = shown->handle;
        toProcess(shown->pid, [target] { WindowDirectory::bringForeignToFront(target); });
    }
}

void DeviceScreen::pointerMove(POINT point) {
    if (!press_ || press_->held) {
        return;
    }
    if (!press_->dragging) {
        // Small movements within kDragThreshold on both axes leave the press a tap, so an unsteady
        // hand does not start a drag.
        if (std::abs(point.x - press_->at.x) < kDragThreshold && std::abs(point.y - press_->at.y) < kDragThreshold) {
            return;
        }
        press_->dragging = true;
        // The Down held back at the press goes out now, at the place where the press began, so the
        // window sees the drag from its true start and before the first Move.
        ScreenInput down;
        down.kind = ScreenInput::Kind::Down;
        down.point = press_->at;
        sendInput(press_->target, down);
    }
    ScreenInput move;
    move.kind = ScreenInput::Kind::Move;
    move.point = point;
    sendInput(press_->target, move);
}

void DeviceScreen::pointerUp(POINT point) {
    if (!press_) {
        return;
    }
    // Taken out first, so the press is over on every path below. A held press has already sent its
    // Hold and sends nothing more.
    auto press = std::move(press_);
    if (press->held) {
        return;
    }
    ScreenInput input;
    // A tap is reported where the press began, not where the button was let go; a drag ends at the
    // release point.
    input.point = press->dragging ? point : press->at;
    input.kind = press->dragging ? ScreenInput::Kind::Up : ScreenInput::Kind::Tap;
    sendInput(press->target, input);
}

void DeviceScreen::holdIfDue() {
    if (!press_ || press_->dragging || press_->held || nowMs() - press_->since < static_cast<uint64_t>(kHoldMs)) {
        return;
    }
    // Set so that the Hold goes out once; later moves and the release are then ignored. run calls
    // this every round and waits only 20 ms while a press exists, so a hold needs no mouse event
    // to be noticed.
    press_->held = true;
    ScreenInput hold;
    hold.kind = ScreenInput::Kind::Hold;
    hold.point = press_->at;
    sendInput(press_->target, hold);
}

// Without a known foreground window the key goes to the frontmost window shown, and with no window
// at all it is dropped.
void DeviceScreen::keyToForeground(uint32_t kind, UINT key) {
    HWND target = foreground_;
    if (!target) {
        auto order = frontToBack();
        target = order.empty() ? nullptr : order.front()->handle;
    }
    if (!target) {
        return;
    }
    ScreenInput input;
    input.kind = static_cast<ScreenInput::Kind>(kind);
    input.key = key;
    sendInput(target, input);
}

void DeviceScreen::run() {
    update(true);
    while (!stopping_) {
        SDL_Event event;
        int waitMs = press_ ? kPressWaitMs : kIdleWaitMs;
        // Offscreen there is no event to wait for, so the loop sleeps for the interval instead and
        // leaves the work to update.
        bool got = window_ ? SDL_WaitEventTimeout(&event, waitMs) != 0 : false;
        if (!window_) {
            SDL_Delay(static_cast<Uint32>(waitMs));
        }
        // The events already queued are all handled before the single update at the end of the
        // round, so a burst of mouse moves costs one composition.
        while (got) {
            // Maps the enlarged window back to device pixels: at scale 2, both 100 and 101 give
            // 50.
            auto devicePoint = [this](int x, int y) { return POINT{x / options_.scale, y / options_.scale}; };
            switch (event.type) {
            case SDL_QUIT: stopping_ = true; break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    stopping_ = true;
                } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    damageAll();
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT) {
                    pointerDown(devicePoint(event.button.x, event.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (event.motion.state & SDL_BUTTON_LMASK) {
                    pointerMove(devicePoint(event.motion.x, event.motion.y));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT) {
                    pointerUp(devicePoint(event.button.x, event.button.y));
                }
                break;
            // Typed characters arrive here, already shaped by the host's keyboard layout.
            // SDL_KEYDOWN below passes on only its listed keys, so a letter is not sent twice.
            case SDL_TEXTINPUT: {
                for (char16_t c : utf8ToWide(event.text.text)) {
                    keyToForeground(static_cast<uint32_t>(ScreenInput::Kind::Char), c);
                }
                break;
            }
            case SDL_KEYDOWN: {
                UINT key = 0;
                switch (event.key.keysym.sym) {
                case SDLK_RETURN:
                case SDLK_KP_ENTER: key = VK_RETURN; break;
                case SDLK_BACKSPACE: key = VK_BACK; break;
                case SDLK_ESCAPE: key = VK_ESCAPE; break;
                case SDLK_TAB: key = VK_TAB; break;
                case SDLK_LEFT: key = VK_LEFT; break;
                case SDLK_RIGHT: key = VK_RIGHT; break;
                case SDLK_UP: key = VK_UP; break;
                case SDLK_DOWN: key = VK_DOWN; break;
                case SDLK_DELETE: key = VK_DELETE; break;
                default: break;
                }
                if (key) {
                    keyToForeground(static_cast<uint32_t>(ScreenInput::Kind::Key), key);
                }
                break;
            }
            default:
                if (event.type == wakeEvent_) {
                    // Cleared before this round's update. noticeFrom records a notice before it
                    // calls wake, so one that found the flag still set is taken by that update,
                    // and a later one pushes a new event.
                    wakePending_ = false;
                }
                break;
            }
            got = SDL_PollEvent(&event) != 0;
        }
        holdIfDue();
        update();
    }
}

}  // namespace plat::screen
