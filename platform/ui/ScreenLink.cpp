#include "platform/ui/ScreenLink.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/DeviceRoot.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowDirectory.h"
#include "platform/ui/WindowMessages.h"

namespace plat::ui {

namespace {

namespace fs = std::filesystem;

constexpr auto kPresenceCheckInterval = std::chrono::milliseconds(250);

// One frame file, mapped while its window lives.
struct FrameMapping {
    int fd = -1;
    void* data = nullptr;
    size_t size = 0;
    int width = 0;
    int height = 0;
    uint64_t painted = ~uint64_t{0};
    fs::path path;

    void release(bool removeFile) {
        if (data) {
            ::munmap(data, size);
        }
        if (fd >= 0) {
            ::close(fd);
        }
        if (removeFile && !path.empty()) {
            std::error_code ec;
            fs::remove(path, ec);
        }
        *this = FrameMapping();
    }
};

// The frames of the calling thread's windows.
struct ThreadFrames {
    std::map<uintptr_t, FrameMapping> frames;
    uint64_t layoutSeen = 0;
    std::string root;  // the device root they were made for
    ~ThreadFrames() {
        for (auto& [key, mapping] : frames) {
            mapping.release(true);
        }
    }
};
thread_local ThreadFrames t_frames;

struct Presence {
    std::mutex mutex;
    std::chrono::steady_clock::time_point checked;
    std::string pidFile;
    uint32_t pid = 0;
};

Presence& presence() {
    static auto* p = new Presence();
    return *p;
}

bool processAlive(uint32_t pid) { return pid != 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

uintptr_t keyOf(HWND window) { return reinterpret_cast<uintptr_t>(window); }

bool mapFrame(FrameMapping& mapping, const fs::path& path, int width, int height) {
    mapping.release(false);
    size_t size = sizeof(FrameHeader) + static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        ::close(fd);
        return false;
    }
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    mapping.fd = fd;
    mapping.data = data;
    mapping.size = size;
    mapping.width = width;
    mapping.height = height;
    mapping.path = path;
    auto* header = new (data) FrameHeader();
    header->width = width;
    header->height = height;
    header->stride = static_cast<uint32_t>(width) * 4;
    return true;
}

// Copies the window's image into its frame; the sequence number is odd while
// the pixels change, so the screen never takes a half-written frame.
bool writeFrame(HWND top, FrameMapping& mapping, gdi::Surface& surface) {
    if (!mapping.data || mapping.width != surface.width() || mapping.height != surface.height()) {
        if (!mapFrame(mapping, ScreenLink::frameFile(top), surface.width(), surface.height())) {
            return false;
        }
    }
    auto* header = static_cast<FrameHeader*>(mapping.data);
    std::atomic_ref<uint32_t> sequence(header->sequence);
    sequence.fetch_add(1, std::memory_order_acq_rel);
    auto* pixels = static_cast<char*>(mapping.data) + sizeof(FrameHeader);
    const size_t rowBytes = static_cast<size_t>(surface.width()) * 4;
    for (int y = 0; y < surface.height(); ++y) {
        std::memcpy(pixels + rowBytes * static_cast<size_t>(y), surface.row(y), rowBytes);
    }
    sequence.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

void forgetFrames() {
    for (auto& [key, mapping] : t_frames.frames) {
        mapping.release(true);
    }
    t_frames.frames.clear();
}

// Delivers a pointer message at a screen point to the window there, or to
// the window that holds the capture.
void deliverPointer(UINT message, POINT screen) {
    HWND target = getCapture() && isWindow(getCapture()) ? getCapture() : windowFromPoint(screen);
    if (!target || (target != getCapture() && !acceptsInput(target))) {
        return;
    }
    setMessagePos(screen);
    POINT client = screen;
    screenToClient(target, &client);
    constexpr WPARAM kLeftButtonDown = 0x1;
    WPARAM buttons = message == WM_LBUTTONUP ? 0 : kLeftButtonDown;
    sendMessage(target, message, buttons, pointToLParam(client.x, client.y));
}

struct IconSource {
    std::mutex mutex;
    std::function<std::vector<ScreenIcon>()> source;
};

IconSource& iconSource() {
    static auto* source = new IconSource();
    return *source;
}

}  // namespace

void ScreenLink::setIconSource(std::function<std::vector<ScreenIcon>()> source) {
    std::lock_guard lock(iconSource().mutex);
    iconSource().source = std::move(source);
}

std::vector<ScreenIcon> ScreenLink::icons() {
    std::function<std::vector<ScreenIcon>()> source;
    {
        std::lock_guard lock(iconSource().mutex);
        source = iconSource().source;
    }
    return source ? source() : std::vector<ScreenIcon>();
}

void ScreenLink::iconsChanged() {
    if (uint32_t screen = screenProcess()) {
        WindowDirectory::tellScreen(screen, true);
    }
}

fs::path ScreenLink::folder() { return DeviceRoot::systemDir() / "screen"; }

fs::path ScreenLink::pidFile() { return folder() / "screen.pid"; }

fs::path ScreenLink::frameFile(HWND topLevel) {
    char name[32];
    std::snprintf(name, sizeof(name), "%llx", static_cast<unsigned long long>(keyOf(topLevel)));
    return folder() / "frames" / name;
}

uint32_t ScreenLink::screenProcess() {
    Presence& p = presence();
    std::lock_guard lock(p.mutex);
    auto now = std::chrono::steady_clock::now();
    // Looked up without making any folder: a device root that is gone stays gone.
    std::string file = (DeviceRoot::path() / "system" / "screen" / "screen.pid").string();
    if (file == p.pidFile && now - p.checked < kPresenceCheckInterval) {
        return p.pid;
    }
    p.checked = now;
    p.pidFile = file;
    p.pid = 0;
    std::ifstream in(file);
    uint32_t pid = 0;
    if (in >> pid && processAlive(pid)) {
        p.pid = pid;
    }
    return p.pid;
}

void ScreenLink::publish() {
    std::vector<HWND> mine;
    for (HWND top : topLevelWindows()) {
        if (windowThread(top) == std::this_thread::get_id()) {
            mine.push_back(top);
        }
    }
    if (mine.empty() && t_frames.frames.empty()) {
        return;  // a thread without windows has nothing to show
    }
    std::string root = DeviceRoot::path().string();
    if (root != t_frames.root) {
        forgetFrames();
        t_frames.root = root;
        t_frames.layoutSeen = 0;
    }
    uint32_t screen = screenProcess();
    if (!screen) {
        if (!t_frames.frames.empty()) {
            forgetFrames();
            t_frames.layoutSeen = 0;
        }
        return;
    }
    std::error_code ec;
    fs::create_directories(folder() / "frames", ec);
    bool changed = false;
    bool layoutChanged = false;
    uint64_t layout = windowLayoutGeneration();
    if (layout != t_frames.layoutSeen) {
        t_frames.layoutSeen = layout;
        layoutChanged = true;
    }
    std::set<uintptr_t> alive;
    for (HWND top : mine) {
        alive.insert(keyOf(top));
        if (!t_frames.frames.count(keyOf(top))) {
            layoutChanged = true;  // a window the screen does not know yet
        }
        FrameMapping& mapping = t_frames.frames[keyOf(top)];
        uint64_t painted = paintGeneration(top);
        if (mapping.data && mapping.painted == painted) {
            continue;
        }
        auto surface = windowSurface(top);
        if (!surface) {
            continue;
        }
        surface->flushCairo();
        if (writeFrame(top, mapping, *surface)) {
            mapping.painted = painted;
            changed = true;
        }
    }
    for (auto it = t_frames.frames.begin(); it != t_frames.frames.end();) {
        if (alive.count(it->first)) {
            ++it;
            continue;
        }
        it->second.release(true);
        it = t_frames.frames.erase(it);
        layoutChanged = true;
    }
    if (changed || layoutChanged) {
        WindowDirectory::tellScreen(screen, layoutChanged);
    }
}

void ScreenLink::deliver(HWND topLevel, const ScreenInput& input) {
    switch (input.kind) {
    case ScreenInput::Kind::Tap:
    case ScreenInput::Kind::Hold: tapAtScreenPoint(input.point, input.kind == ScreenInput::Kind::Hold); break;
    case ScreenInput::Kind::Down: deliverPointer(WM_LBUTTONDOWN, input.point); break;
    case ScreenInput::Kind::Move: deliverPointer(WM_MOUSEMOVE, input.point); break;
    case ScreenInput::Kind::Up: deliverPointer(WM_LBUTTONUP, input.point); break;
    case ScreenInput::Kind::Key:
    case ScreenInput::Kind::Char: {
        HWND target = getFocus();
        if (!target || !isWindow(target)) {
            target = getActiveWindow() ? getActiveWindow() : topLevel;
        }
        if (input.kind == ScreenInput::Kind::Char) {
            postMessage(target, WM_CHAR, input.key, 1);
        } else {
            postMessage(target, WM_KEYDOWN, input.key, 1);
            postMessage(target, WM_KEYUP, input.key, static_cast<LPARAM>(0xC0000001u));
        }
        break;
    }
    }
}

}  // namespace plat::ui
