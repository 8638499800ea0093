#pragma once
// The stylus cursor: the arrow or the wait cursor that the suite shows while
// it works. There is no pointer on the screen; the state is kept so that
// code and tests can ask which cursor is shown.

#include "platform/ui/WindowTypes.h"

namespace plat::ui {

struct HCURSOR__;
using HCURSOR = HCURSOR__*;

inline constexpr UINT IDC_ARROW = 32512;
inline constexpr UINT IDC_WAIT = 32514;

// The system cursor `id` (IDC_ARROW, IDC_WAIT); nullptr for others.
HCURSOR loadCursor(HINSTANCE instance, UINT id);
// Shows a cursor (nullptr hides it); returns the one shown before.
HCURSOR setCursor(HCURSOR cursor);
HCURSOR currentCursor();
bool waitCursorShown();

// Shows the wait cursor for a scope and then the cursor shown before.
class WaitCursor {
public:
    WaitCursor() : previous_(setCursor(loadCursor(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { setCursor(previous_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous_;
};

}  // namespace plat::ui
