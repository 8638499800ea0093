#pragma once
// The paint cycle of windows and the device screen.
//
// Every top-level window paints into its own image; a child paints into its
// part of its top-level window's image. The screen is the top-level windows
// composed back to front on the device's screen size.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace plat::ui {

// Starts painting an invalid window: erases its background when asked
// (WM_ERASEBKGND) and hands out a context clipped to the window.
HDC beginPaint(HWND window, PAINTSTRUCT* paint);
BOOL endPaint(HWND window, const PAINTSTRUCT* paint);
// A context for drawing into a window outside WM_PAINT.
HDC getDC(HWND window);
int releaseDC(HWND window, HDC dc);

// While a recorder is set, every context handed out for painting describes
// each drawing call to it, after a line "paint <class> <id> "<text>"" naming
// the window (the automation's dump-draw).
void setDrawingRecorder(std::function<void(const std::string&)> recorder);
// Repaints every window of the calling thread and returns the drawing calls.
std::vector<std::string> recordRepaint();

// The device screen now: paints what is invalid, then composes.
std::shared_ptr<gdi::Surface> captureScreen();
// Saves the screen as a PNG file; false (last error set) when it cannot be written.
bool saveScreenshot(const std::filesystem::path& path);

}  // namespace plat::ui
