#pragma once
// The tool bar ("ToolbarWindow32"): a row of command buttons (with check
// buttons and separators) that send WM_COMMAND to the parent. The Pocket PC
// menu bar is a tool bar at the bottom of its window holding one button per
// entry of a menu (createMenuBar): each shows its entry's text, and a tap on
// an entry that holds a submenu opens that menu above the bar.
//
// A button added with iString pointing at a text (a value above 0xFFFF) shows
// that text and is as wide as it needs; other buttons are kButtonWidth wide
// and show image iBitmap of the bar's image list (TB_SETIMAGELIST), centred,
// when the list holds it. A tap-and-hold on a command button shows its
// tooltip (TB_SETTOOLTIPS) and leaves the command alone.

#include <string>
#include <vector>

#include "platform/ui/ControlMessages.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/ImageList.h"

namespace plat::ui {

// The tooltips of the bar's buttons: wParam texts at lParam (const char16_t*
// const*), one per button that is not a separator, in the bar's order; the
// texts are copied.
inline constexpr UINT TB_SETTOOLTIPS = WM_USER + 81;

class ToolBarControl : public WindowState {
public:
    ToolBarControl(HWND window, const CREATESTRUCT& create);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    static constexpr int kButtonWidth = 24;
    static constexpr int kSeparatorWidth = 8;
    static constexpr int kHeight = 26;

private:
    int indexOf(int command) const;
    bool press(int index);
    int hit(int x) const;
    int widthOf(size_t index) const;
    int leftOf(size_t index) const;
    // The tip of button `index` ("" for none).
    std::u16string tipOf(int index) const;
    // On a press: when the stylus is held on a command button with a tip,
    // shows the tip and returns true. Waits for the stylus (the thread's
    // messages run meanwhile), so the bar may be gone when it returns.
    bool showTipOnHold(int index);

    HWND window_;
    std::vector<TBBUTTON> buttons_;
    std::vector<std::u16string> labels_;  // each button's text ("" for none)
    std::vector<int> labelWidths_;        // the width each text needs
    HIMAGELIST images_ = nullptr;         // the caller's; not owned
    std::vector<std::u16string> tips_;    // one per button that is not a separator
    bool tipShown_ = false;               // the press in progress showed a tip
};

// Puts a menu bar at the bottom of `parent` for `menu`: the menu becomes the
// window's menu (so its commands can be chosen) and each top-level entry a
// button of the bar. Returns the bar, or nullptr.
HWND createMenuBar(HWND parent, HMENU menu, int id = 0xFFFF);

}  // namespace plat::ui
