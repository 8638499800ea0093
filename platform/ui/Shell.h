#pragma once
// The Pocket PC shell's calls for dialogs and the input panel: a dialog made
// full screen, and the input panel (a keyboard at the bottom of the screen).
// The panel can only be up while the device screen runs (ScreenLink.h), which
// shows it and types what is tapped on it; without a screen it is never up
// and the visible desktop is the whole work area.

#include "platform/ui/WindowTypes.h"

namespace plat::ui {

// shInitDialog flags.
inline constexpr DWORD SHIDIF_DONEBUTTON = 0x1;
inline constexpr DWORD SHIDIF_SIZEDLG = 0x2;
inline constexpr DWORD SHIDIF_SIPDOWN = 0x8;
inline constexpr DWORD SHIDIF_FULLSCREENNOMENUBAR = 0x10;
inline constexpr DWORD SHIDIF_SIZEDLGFULLSCREEN = 0x4;

// The height of the shell's task bar at the top of the screen, of a menu bar
// and of the input panel.
inline constexpr int kTaskBarHeight = 26;
inline constexpr int kMenuBarHeight = 26;
inline constexpr int kInputPanelHeight = 80;

// The screen without the task bar. A dialog made full screen (a template
// without a size, a property sheet) takes the work area; its bottom
// kMenuBarHeight pixels are its menu bar's, so its contents lie between the
// navigation bar and the menu bar.
RECT workArea();
// Sizes a dialog to the work area (less a menu bar unless
// SHIDIF_FULLSCREENNOMENUBAR); SHIDIF_DONEBUTTON gives it the caption's OK.
BOOL shInitDialog(HWND dialog, DWORD flags);

struct SIPINFO {
    DWORD cbSize = sizeof(SIPINFO);
    DWORD fdwFlags = 0;  // SIPF_ON when the panel is up
    RECT rcVisibleDesktop;
    RECT rcSipRect;
    DWORD dwImDataSize = 0;
    void* pvImData = nullptr;
};
inline constexpr DWORD SIPF_OFF = 0x0;
inline constexpr DWORD SIPF_ON = 0x1;

BOOL sipGetInfo(SIPINFO* info);
// Raises (SIPF_ON) or lowers the panel for the whole device; raising it does
// nothing while no screen runs.
BOOL sipShowIM(DWORD flags);
// Whether the panel is up, as the screen shows it.
bool inputPanelUp();

}  // namespace plat::ui
