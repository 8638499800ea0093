#pragma once
// The date and time picker ("SysDateTimePick32"): a date and time, or "none"
// when the control has DTS_SHOWNONE. Setting "none" on a control without it,
// or a date that does not exist, is refused.

#include "platform/ui/ControlMessages.h"
#include "platform/ui/ControlSupport.h"

namespace plat::ui {

class DateTimePickerControl : public WindowState {
public:
    DateTimePickerControl(HWND window, const CREATESTRUCT& create);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    // Whether a date and time exists (month lengths and leap years included).
    static bool isValid(const SYSTEMTIME& time);

private:
    std::u16string text() const;

    HWND window_;
    SYSTEMTIME value_;
    bool none_ = false;
    std::u16string format_;
};

}  // namespace plat::ui
