#pragma once
// For the card modem with a PIN-locked SIM on a GSM data call: a thread that
// waits for the system's terminal window, hides it behind a cover window and
// confirms it so the dial goes on.

// Starts the thread for one connect attempt.
void StartTerminalCover();
// Ends the attempt: the thread stops looking and the cover window goes.
// Safe when no cover exists.
void DestroyCover();
// The cover window while it is shown (tests).
struct HWND__;
HWND__* CoverWindow();
