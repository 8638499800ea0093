/*
 * Places the check box and toggles it on a click.
 */
#include "core/services/controls/CChkEx.h"

#include "platform/ui/ControlMessages.h"
#include "platform/ui/WindowStyles.h"

RECT CChkEx::windowRect(const RECT& given) const {
    // Remembered for rect(); the field is mutable because this method is const.
    rect_ = RECT{given.left, given.top + 5, given.right, given.bottom + 5};
    return rect_;
}

DWORD CChkEx::windowStyle() const { return WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW; }

SIZE CChkEx::frameSize(SIZE client) const { return client; }

void CChkEx::click() { toggle(); }
