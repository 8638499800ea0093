#pragma once
// The "Static" control: a label (or an image) that can report taps (SS_NOTIFY).

#include "platform/ui/ControlSupport.h"

namespace plat::ui {

class StaticControl : public WindowState {
public:
    StaticControl(HWND window, const CREATESTRUCT& create);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    uintptr_t image() const { return image_; }

private:
    HWND window_;
    uintptr_t image_ = 0;
};

}  // namespace plat::ui
