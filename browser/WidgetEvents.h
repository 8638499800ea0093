#pragma once
// The engine's events and the status display of the main window.
//
// WidgetEventCallback turns the engine's events into the main window's
// messages (BrowserMessages.h), which show them in the status bar (id 28676,
// shown only while a page loads or a connection is made): part 0 a text,
// part 1 the busy animation, parts 2-4 the icons Stop, page flag and page
// information, and a progress bar while a reply arrives.
//
// Threads: the callback may run on the widget's thread or on the transport
// worker. Whatever it shows or changes in windows runs on the UI thread:
// posted messages for the status, and for the connection question (event 9)
// a task the UI thread runs while the asking thread waits for its answer.
// Online, the question connects through the connection library; offline, the
// Offline Request dialog lets the user request the page online or keep the
// request in the offline store.

#include <cstdint>
#include <string>

#include "engine/browser/widget/WidgetEvent.h"
#include "platform/ui/WindowTypes.h"

namespace qvrweb {

int32_t WidgetEventCallback(int32_t event, const qvr::WidgetEventData* data, uint32_t* answer);

// The counters of a phase-15 event: bytes of the current part so far, size of
// the first part, 1-based number of the part, number of parts.
struct ReceiveCounters {
    uint32_t received = 0;
    uint32_t first = 0;
    uint32_t part = 0;
    uint32_t parts = 0;
};
// The percentage of the reply received; `rememberedFirst` keeps the size of
// the first part from the event of part 1 for the later parts. 0 when the
// counters give no positive expected size (no division by zero).
int ProgressPercent(const ReceiveCounters& counters, uint32_t* rememberedFirst);

// String id of a connection status.
UINT ConnectErrorText(DWORD status);
// String id of a dial state (0 for state 8193, which shows nothing).
UINT RasStatusTextId(DWORD state);
// String id of a transport phase (0 for the phases that show no text).
UINT PhaseTextId(int phase);

// Message box with both texts from the browser's resources (language-mapped,
// each cut to 127 characters).
int ShowResMessage(HWND owner, UINT textId, UINT captionId, UINT style);

// Handlers of the main window's messages.
void OnBrowserStatus(HWND window, WPARAM wParam, LPARAM lParam);
void OnBrowserProgress(HWND window, int percent);
void StartBusy(HWND window);
void StopBusy(HWND window);
void OnBusyTimer(HWND window);
void OnDocumentShown(HWND window, WPARAM title, LPARAM url);
void OnEngineMessage(HWND window, WPARAM caption, LPARAM text);
void RasStatusText(HWND window, DWORD state);
void DrawStatusItem(HWND window, const DRAWITEMSTRUCT* item);
void OnStatusNotify(HWND window, const NMHDR* header);

// The status bar: sets its five parts, marks the icons owner-drawn, shows the
// mode, and hides it again while the settings say it is hidden. `statusBar`
// null means the main window's.
void ResetStatusBar(HWND statusBar);
// Part 0 shows "Working Offline" or "Working Online".
void UpdateModeStatus(HWND statusBar);
// Shows (or hides) the status bar and re-lays the main window out.
void ShowStatusBar(HWND window, bool show);

// A connection question of the engine that is waiting on another thread ends
// with "don't go on"; true when one was waiting. The Offline switch uses it
// before it cancels the request, so that it never waits for a thread that
// waits for the UI thread.
bool AbandonConnectionQuestion();

}  // namespace qvrweb
