#pragma once
// A top-level window of a "program" on a thread of its own that pumps its
// messages, as the assistant's or the browser's window would be. A closable
// window goes away on WM_CLOSE; a stubborn one ignores it.

#include <thread>

#include "platform/ui/WindowTypes.h"

namespace velmora::test {

class ProgramWindow {
public:
    ProgramWindow(const char16_t* className, const char16_t* title, bool closable = true);
    ~ProgramWindow();
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    bool isOpen() const;
    int closeRequests() const;

    // Classes the windows can have: the browser's frame class and a plain one.
    static constexpr const char16_t* kBrowserClass = u"QVRBrowserFormClass";
    static constexpr const char16_t* kPlainClass = u"SyncTestFrame";

private:
    std::thread thread_;
    HWND window_ = nullptr;
};

}  // namespace velmora::test
