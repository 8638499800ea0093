/*
 * Places the radio button and handles its click: it toggles itself first and then sends an uncheck
 * message to the others in its dialog group.
 */
#include "core/services/controls/CBtnEx.h"

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"

using namespace plat::ui;

RECT CBtnEx::windowRect(const RECT& given) const {
    return RECT{given.left + 2, given.top + 5, given.left + 2 + 9, given.top + 5 + 9};
}

DWORD CBtnEx::windowStyle() const { return WS_CHILD | WS_VISIBLE | BS_OWNERDRAW; }

SIZE CBtnEx::frameSize(SIZE) const { return SIZE{10, 10}; }

void CBtnEx::click() {
    toggle();
    HWND self = window();
    HWND parent = getParent(self);
    // Ends a walk that would not come back to this button.
    const size_t bound = childWindows(parent).size() + 1;
    // Walking both ways also reaches the controls before this one when the forward walk ends early
    // with a null window.
    for (BOOL previous : {FALSE, TRUE}) {
        size_t steps = 0;
        for (HWND other = getNextDlgGroupItem(parent, self, previous); other && other != self && steps < bound;
             other = getNextDlgGroupItem(parent, other, previous), ++steps)
            sendMessage(other, BM_SETCHECK, 0, 0);
    }
}
