#pragma once
// The main window's own messages (numbers from WM_USER). The engine's events
// arrive as the first six (WidgetEvents.h); the last three are posted by the
// main window to itself.

#include <cstddef>
#include <cstdint>

#include "platform/ui/WindowMessages.h"

namespace qvrweb {

enum BrowserMessage : UINT {
    // LOWORD(wParam) the part (0), HIWORD(wParam) a string id or 0; lParam a
    // wide text (new char16_t[]) that the receiver frees, or 0.
    WM_BROWSER_STATUS = WM_USER + 0,
    WM_BROWSER_PROGRESS = WM_USER + 1,  // lParam: percentage
    WM_BROWSER_BUSY = WM_USER + 2,
    WM_BROWSER_IDLE = WM_USER + 3,
    // wParam: wide title or 0; lParam: wide URL; the receiver frees both.
    WM_BROWSER_DOCUMENT = WM_USER + 4,
    // wParam: wide caption; lParam: wide text; the receiver frees both.
    WM_BROWSER_MESSAGE = WM_USER + 5,
    WM_BROWSER_LOOPTEST = WM_USER + 6,
    WM_BROWSER_STARTPAGE = WM_USER + 7,
    WM_BROWSER_IMPORTDROVIX = WM_USER + 8,
    // Runs a task handed over from another thread (lParam: the task, which
    // the receiver runs and frees). Used by the engine's connection question.
    WM_BROWSER_RUN_TASK = WM_USER + 9,
    // Carries out a cancel that had to wait until the engine's connection
    // question was answered.
    WM_BROWSER_DEFERRED_CANCEL = WM_USER + 10,
    // Refreshes the stored connection handle (a reachability check that may
    // wait on the network); posted for idle time, so that the window paints
    // before it runs.
    WM_BROWSER_REFRESH_CONNECTION = WM_USER + 11,
};

// The dial progress of the connection library (wParam: the dial state).
inline constexpr UINT WM_RASDIALEVENT = 0xCCCD;

// Wide texts carried by the messages: made with NewWideText, freed with
// FreeWideText by the receiver.
char16_t* NewWideText(const char16_t* text, size_t length);
void FreeWideText(uintptr_t text);

}  // namespace qvrweb
