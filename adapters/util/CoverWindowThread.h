#pragma once
// The thread that hides the mail client behind a topmost "please wait" cover
// with a moving progress bar while its account wizard is driven. The cover's
// window handle and the stop flag are process-wide: one cover at a time.

#include <thread>

#include "platform/ui/WindowTypes.h"

namespace qvrutil {

class CoverWindowThread {
public:
    CoverWindowThread() = default;
    ~CoverWindowThread();  // stops the cover
    CoverWindowThread(const CoverWindowThread&) = delete;
    CoverWindowThread& operator=(const CoverWindowThread&) = delete;

    // Clears the stop flag and starts the thread.
    void start();
    // Sets the stop flag and waits until the thread has removed the cover.
    void stop();

    // The cover dialog while it is shown, else nullptr.
    static HWND coverWindow();

private:
    static void run();
    std::thread thread_;
};

}  // namespace qvrutil
