#pragma once
// The "Button" control: push buttons, check boxes, radio buttons, group boxes
// and owner-drawn buttons (which send WM_DRAWITEM to their parent).

#include "platform/ui/ControlSupport.h"

namespace plat::ui {

class ButtonControl : public WindowState {
public:
    ButtonControl(HWND window, const CREATESTRUCT& create);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    DWORD type() const;
    void click();
    void setCheck(WPARAM state);
    void paintOwnerDrawn();

    HWND window_;
    WPARAM check_ = 0;
    bool pushed_ = false;
    bool focused_ = false;
};

}  // namespace plat::ui
