#pragma once
// The status bar ("msctls_statusbar32"): a strip at the bottom of its parent
// with parts, each a text or an owner-drawn part (WM_DRAWITEM to the parent).
// A tap on it sends NM_CLICK (WM_NOTIFY, a bare NMHDR) to the parent.

#include <string>
#include <vector>

#include "platform/ui/ControlSupport.h"

namespace plat::ui {

class StatusBarControl : public WindowState {
public:
    StatusBarControl(HWND window, const CREATESTRUCT& create);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    static constexpr int kHeight = 20;

private:
    struct Part {
        int right = -1;  // right edge; -1 reaches the end
        std::u16string text;
        WPARAM flags = 0;
        LPARAM data = 0;  // for owner-drawn parts
    };
    void placeAtBottom();
    void paint();

    HWND window_;
    std::vector<Part> parts_;
    bool simple_ = false;
    Part simplePart_;
};

}  // namespace plat::ui
