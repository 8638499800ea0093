#pragma once
// A virtual X display (Xvfb) for the screen's tests, with real pointer and
// key events (xdotool) and screenshots of a window (xwd, read into an image).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/gdi/Surface.h"

namespace velmora::test {

class DesktopSession {
public:
    // Starts a display; nullptr with `why` set when Xvfb, xdotool or xwd is
    // missing or the display does not come up.
    static std::unique_ptr<DesktopSession> start(std::string* why);
    ~DesktopSession();

    // ":N", for DISPLAY.
    const std::string& display() const { return display_; }
    // Runs a shell command with DISPLAY set; its exit status.
    int run(const std::string& command) const;
    // Runs a command in the background with DISPLAY set, its output going to
    // `log` (or nowhere); its process id (0 when it failed).
    int64_t spawn(const std::string& command, const std::filesystem::path& log = {}) const;
    // The first window with this title, 0 when none; with `pid`, only a
    // window of that process counts (by the process id the window states).
    uint64_t findWindow(const std::string& title, int64_t pid = 0) const;
    // Pointer events at a point of a window (in the window's pixels).
    bool click(uint64_t window, int x, int y) const;
    bool press(uint64_t window, int x, int y) const;
    bool release() const;
    bool type(const std::string& text) const;
    // Asks a window to close as a window manager does when its close button
    // is clicked (the WM_DELETE_WINDOW message of the window protocols).
    // False when the message could not be sent (python3 or libX11 missing).
    bool closeWindow(uint64_t window) const;
    // What a window shows now; nullptr when it cannot be read.
    std::shared_ptr<plat::gdi::Surface> screenshot(uint64_t window) const;

private:
    DesktopSession() = default;
    std::string display_;
    int64_t server_ = 0;
    std::filesystem::path scratch_;
};

// Reads an X window dump (ZPixmap, 24 or 32 bits per pixel) into an image.
std::shared_ptr<plat::gdi::Surface> readWindowDump(const std::filesystem::path& file);

// Whether a program is on the PATH.
bool hostHasProgram(const std::string& name);

}  // namespace velmora::test
