#pragma once
// The tab control ("SysTabControl32"): labelled tabs with a data word each,
// one of them selected; a user's choice asks the parent first (TCN_SELCHANGING)
// and tells it after (TCN_SELCHANGE).

#include <string>
#include <vector>

#include "platform/ui/ControlMessages.h"
#include "platform/ui/ControlSupport.h"

namespace plat::ui {

class TabControl : public WindowState {
public:
    TabControl(HWND window, const CREATESTRUCT& create);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    static constexpr int kStripHeight = 20;

private:
    struct Tab {
        std::u16string text;
        LPARAM data = 0;
        int image = -1;
    };
    void store(Tab& tab, const TCITEM& item);
    bool selectByUser(int index);
    RECT strip() const;
    // The tab under `point` of the strip, or -1.
    int tabAt(POINT point) const;

    HWND window_;
    std::vector<Tab> tabs_;
    std::vector<RECT> places_;  // where each tab was last painted
    int current_ = -1;
};

}  // namespace plat::ui
