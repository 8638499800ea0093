/*
 * Computes the screen area left to dialogs and keeps the input panel's up or down state. That
 * state is a 1 or 0 in a file in the screen's folder, which inputPanelUp reads and sipShowIM
 * writes. Without a running screen process the file is ignored and the panel counts as down.
 */
#include "platform/ui/Shell.h"

#include <fstream>

#include "platform/fs/DeviceRoot.h"
#include "platform/ui/ScreenLink.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowDirectory.h"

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
        // On a screen 320 high the area runs from 26 to 320; leaving room for the menu bar ends it
        // at 294.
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

namespace {

// The panel's state, kept for the device beside the screen's other files.
std::filesystem::path panelFile() { return ScreenLink::folder() / "input-panel"; }

}  // namespace

bool inputPanelUp() {
    if (!ScreenLink::screenProcess()) {
        return false;
    }
    // A missing or unreadable file counts as down.
    std::ifstream in(panelFile());
    int up = 0;
    return (in >> up) && up == 1;
}

BOOL sipGetInfo(SIPINFO* info) {
    if (!info) {
        return FALSE;
    }
    bool up = inputPanelUp();
    info->fdwFlags = up ? SIPF_ON : SIPF_OFF;
    info->rcVisibleDesktop = workArea();
    SIZE screen = screenSize();
    // Filled in even while the panel is down; only the visible desktop depends on its state.
    info->rcSipRect = RECT{0, screen.cy - kInputPanelHeight, screen.cx, screen.cy};
    if (up) {
        info->rcVisibleDesktop.bottom = info->rcSipRect.top;
    }
    return TRUE;
}

BOOL sipShowIM(DWORD flags) {
    uint32_t screen = ScreenLink::screenProcess();
    if (!screen) {
        return TRUE;
    }
    bool up = flags & SIPF_ON;
    if (up != inputPanelUp()) {
        // The temporary stream is closed at the end of this statement, so the new state is written
        // before the screen is told.
        std::ofstream(panelFile(), std::ios::trunc) << (up ? 1 : 0) << "\n";
        WindowDirectory::tellScreen(screen, true);
    }
    return TRUE;
}

}  // namespace plat::ui
