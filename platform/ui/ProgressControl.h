#pragma once
// The progress bar ("msctls_progress32"): a range, a position and a step.

#include "platform/ui/ControlSupport.h"

namespace plat::ui {

class ProgressControl : public WindowState {
public:
    ProgressControl(HWND window, const CREATESTRUCT& create);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    int position() const { return position_; }

private:
    int setPosition(int position);

    HWND window_;
    int low_ = 0;
    int high_ = 100;
    int position_ = 0;
    int step_ = 10;
};

}  // namespace plat::ui
