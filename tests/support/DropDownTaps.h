#pragma once
// Where a person taps to choose from a drop-down combo box on the screen:
// the middle of its closed box, and the rows of the list it drops below the
// box, worked out from the box's place as the window system lays them out.

#include <string>

#include "platform/ui/ComboBoxControl.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DropDownListWindow.h"

namespace velmora::test {

// A script step that taps the screen at `p`.
inline std::string tapStep(POINT p) { return "tap " + std::to_string(p.x) + "," + std::to_string(p.y) + "\n"; }

inline POINT middleOfRect(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The screen rectangle of a control at dialog units (x, y, cx, cy) of a form
// or dialog whose client area starts at `origin` on the screen.
inline RECT controlOnScreen(POINT origin, short x, short y, short cx, short cy) {
    RECT r = plat::ui::dialogUnitsToPixels(x, y, cx, cy);
    return RECT{origin.x + r.left, origin.y + r.top, origin.x + r.right, origin.y + r.bottom};
}

// The closed box of a drop-down combo box at dialog units (x, y, cx).
inline RECT closedBoxOnScreen(POINT origin, short x, short y, short cx) {
    RECT r = controlOnScreen(origin, x, y, cx, 1);
    r.bottom = r.top + plat::ui::kComboClosedHeight;
    return r;
}

// Row `row` (0 the first one shown) of the list dropped below `box`.
inline POINT droppedRow(const RECT& box, int row) {
    return POINT{box.left + 10, box.bottom + plat::ui::kDropDownListFrame + row * plat::ui::kComboRowHeight +
                                    plat::ui::kComboRowHeight / 2};
}

// Taps that drop the list of `box` and choose its row `row`.
inline std::string chooseByTaps(const RECT& box, int row) {
    return tapStep(middleOfRect(box)) + tapStep(droppedRow(box, row));
}

}  // namespace velmora::test
