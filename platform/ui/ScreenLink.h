#pragma once
// The link between a process's windows and the device screen (a desktop
// window that shows the device, see platform/screen/DeviceScreen.h).
//
// While a screen runs for the device root (its process id is in
// <root>/system/screen/screen.pid), every process keeps painting its own
// windows as before and, whenever its queue is empty (nothing left to paint),
// hands the finished image of each top-level window that was painted since
// to the screen: a frame file <root>/system/screen/frames/<handle> that the
// process writes whole with positioned writes and the screen copies with
// positioned reads (see platform/screen/FrameFile.h), so a file that shrinks
// while read costs the screen a frame, nothing more. It then sends the
// screen one notice over the window directory that this process's windows
// changed. The screen sends taps, tap-and-hold, drags and keys back through
// the window directory; they are delivered on the window's thread through
// ScreenInput.h as the device's own input messages.
//
// Without a screen nothing is written and nothing is sent.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/ScreenInput.h"
#include "platform/ui/WindowTypes.h"

namespace plat::ui {

// The head of a frame file; the pixels (0x00RRGGBB, `stride` bytes per row,
// rows top-down) follow it. `sequence` is odd while the owner writes.
struct FrameHeader {
    static constexpr uint32_t kMagic = 0x564D4652;
    uint32_t magic = kMagic;
    uint32_t sequence = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t stride = 0;
    uint32_t reserved = 0;
};

// An icon of the notification area as the screen shows it; a tap on it
// posts `callbackMessage` to `window` with the id in wParam and
// WM_LBUTTONDOWN in lParam.
struct ScreenIcon {
    HWND window = nullptr;
    UINT id = 0;
    UINT callbackMessage = 0;
    std::u16string tip;
};

class ScreenLink {
public:
    // The folder the screen and the processes share, and a window's frame file.
    static std::filesystem::path folder();
    static std::filesystem::path frameFile(HWND topLevel);
    static std::filesystem::path pidFile();

    // The process id of the running screen, 0 when none (looked at again at
    // most every quarter second).
    static uint32_t screenProcess();

    // Publishes the frames of the calling thread's top-level windows that were
    // painted since the last call and tells the screen when anything changed.
    // peekMessage calls it whenever the thread's queue is empty.
    static void publish();

    // The notification area of this process hands its icons to the screen
    // through this source (any thread); iconsChanged() tells a running
    // screen to look again.
    static void setIconSource(std::function<std::vector<ScreenIcon>()> source);
    static std::vector<ScreenIcon> icons();
    static void iconsChanged();
};

}  // namespace plat::ui
