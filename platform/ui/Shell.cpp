#include "platform/ui/Shell.h"

#include "platform/ui/Window.h"

namespace plat::ui {

RECT workArea() {
    SIZE screen = screenSize();
    return RECT{0, kTaskBarHeight, screen.cx, screen.cy};
}

BOOL shInitDialog(HWND dialog, DWORD flags) {
    if (!isWindow(dialog)) {
        return FALSE;
    }
    if (flags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR)) {
        RECT area = workArea();
        if (!(flags & SHIDIF_FULLSCREENNOMENUBAR)) {
            area.bottom -= kMenuBarHeight;
        }
        moveWindow(dialog, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    }
    if (flags & SHIDIF_DONEBUTTON) {
        setWindowLong(dialog, GWL_EXSTYLE, getWindowLong(dialog, GWL_EXSTYLE) | WS_EX_CAPTIONOKBTN);
    }
    return TRUE;
}

BOOL sipGetInfo(SIPINFO* info) {
    if (!info) {
        return FALSE;
    }
    info->fdwFlags = SIPF_OFF;
    info->rcVisibleDesktop = workArea();
    SIZE screen = screenSize();
    info->rcSipRect = RECT{0, screen.cy - 80, screen.cx, screen.cy};
    return TRUE;
}

BOOL sipShowIM(DWORD flags) {
    (void)flags;
    return TRUE;
}

}  // namespace plat::ui
