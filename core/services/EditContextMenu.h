#pragma once
// The context menu of edit controls, opened by the tap-and-hold gesture:
// Cut, Copy, Paste, Select All and Undo, greyed as the control's state says.
// Programs subclass their edit controls with MyEditWndProc after telling
// SetOldEditWndProc the edit class's procedure; one remembered procedure
// serves every subclassed edit control of the process.

#include "platform/ui/WindowTypes.h"

// The framework's standard edit command ids of the menu entries.
inline constexpr UINT ID_EDIT_COPY = 0xE122;
inline constexpr UINT ID_EDIT_CUT = 0xE123;
inline constexpr UINT ID_EDIT_PASTE = 0xE125;
inline constexpr UINT ID_EDIT_SELECT_ALL = 0xE12A;
inline constexpr UINT ID_EDIT_UNDO = 0xE12B;

void SetOldEditWndProc(WNDPROC previous);
// Runs EditWndProc; 0 when it handled the message, else the previous
// procedure's answer.
LRESULT MyEditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// 1 when the message was handled here (tap-and-hold menu, a menu command), else 0.
LRESULT EditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
