#include "platform/ui/ScreenLink.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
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
#include "platform/io/RetryOnInterrupt.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowDirectory.h"
#include "platform/ui/WindowMessages.h"

namespace plat::ui {

namespace {

namespace fs = std::filesystem;

constexpr auto kPresenceCheckInterval = std::chrono::milliseconds(250);

// One frame file, kept open while its window lives.
struct FrameFile {
    int fd = -1;
    FrameHeader header;  // as last written
    uint64_t painted = ~uint64_t{0};
    fs::path path;

    void release(bool removeFile) {
        if (fd >= 0) {
            ::close(fd);
        }
        if (removeFile && !path.empty()) {
            std::error_code ec;
            fs::remove(path, ec);
        }
        *this = FrameFile();
    }
};

// The frames of the calling thread's windows.
struct ThreadFrames {
    std::map<uintptr_t, FrameFile> frames;
    uint64_t layoutSeen = 0;
    std::string root;  // the device root they were made for
    ~ThreadFrames() {
        for (auto& [key, frame] : frames) {
            frame.release(true);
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

// Writes `size` bytes at `offset`; false when not all of them went in.
bool writeAt(int fd, const void* data, size_t size, off_t offset) {
    return writeFullyAt(fd, data, size, offset) == static_cast<int64_t>(size);
}

// Opens the frame file at `path` for a window of `width` by `height`. The
// sequence goes on from the one the frame had, so a screen that took the
// last frame before a resize does not take the next for one it has.
bool openFrame(FrameFile& frame, const fs::path& path, int width, int height) {
    const uint32_t sequence = frame.header.sequence;
    frame.release(false);
    frame.header.sequence = sequence;
    const size_t size = sizeof(FrameHeader) + static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        ::close(fd);
        return false;
    }
    frame.fd = fd;
    frame.path = path;
    frame.header.width = width;
    frame.header.height = height;
    frame.header.stride = static_cast<uint32_t>(width) * 4;
    return true;
}

// Copies the window's image into its frame; the sequence number is odd while
// the pixels change, so the screen never takes a half-written frame. The
// frame is written as a file, not through a shared mapping: on the device
// root's file system a store into a fresh page of a mapping costs a fault of
// several times a write of that page.
bool writeFrame(HWND top, FrameFile& frame, gdi::Surface& surface) {
    if (frame.fd < 0 || frame.header.width != surface.width() || frame.header.height != surface.height()) {
        if (!openFrame(frame, ScreenLink::frameFile(top), surface.width(), surface.height())) {
            return false;
        }
    }
    // Odd even where an earlier write stopped halfway.
    frame.header.sequence = (frame.header.sequence + 1) | 1;
    if (!writeAt(frame.fd, &frame.header, sizeof(FrameHeader), 0)) {
        return false;
    }
    // Rows that follow each other in the surface go in one write.
    const size_t rowBytes = static_cast<size_t>(surface.width()) * 4;
    for (int first = 0; first < surface.height();) {
        const char* start = reinterpret_cast<const char*>(surface.row(first));
        int end = first + 1;
        while (end < surface.height() &&
               reinterpret_cast<const char*>(surface.row(end)) == start + rowBytes * static_cast<size_t>(end - first)) {
            ++end;
        }
        if (!writeAt(frame.fd, start, rowBytes * static_cast<size_t>(end - first),
                     static_cast<off_t>(sizeof(FrameHeader) + rowBytes * static_cast<size_t>(first)))) {
            return false;
        }
        first = end;
    }
    ++frame.header.sequence;
    return writeAt(frame.fd, &frame.header.sequence, sizeof(frame.header.sequence), offsetof(FrameHeader, sequence));
}

void forgetFrames() {
    for (auto& [key, frame] : t_frames.frames) {
        frame.release(true);
    }
    t_frames.frames.clear();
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
        FrameFile& frame = t_frames.frames[keyOf(top)];
        uint64_t painted = paintGeneration(top);
        if (frame.fd >= 0 && frame.painted == painted) {
            continue;
        }
        auto surface = windowSurface(top);
        if (!surface) {
            continue;
        }
        surface->flushCairo();
        if (writeFrame(top, frame, *surface)) {
            frame.painted = painted;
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

}  // namespace plat::ui
