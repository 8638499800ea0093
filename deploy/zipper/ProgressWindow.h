#pragma once
// The packer's only window: a top-level progress bar with a caption, at
// x 50, y 150, 150 x 50 pixels, smooth, range 0-100.

#include "platform/ui/WindowTypes.h"

class ProgressWindow {
public:
    explicit ProgressWindow(const char16_t* caption);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    void advance(int amount);
    // Destroys the window (the destructor does the same).
    void close();
    HWND window() const { return window_; }

private:
    HWND window_ = nullptr;
};
