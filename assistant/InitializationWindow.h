#pragma once
// The initialisation window: a modeless window without buttons that
// start-up shows, on top, while it imports a database, and destroys after
// the import.

#include "platform/Types.h"
#include "platform/ui/WindowTypes.h"

class CInitDlg {
public:
    CInitDlg() = default;
    ~CInitDlg();
    CInitDlg(const CInitDlg&) = delete;
    CInitDlg& operator=(const CInitDlg&) = delete;

    // Makes the window from the template that the language gives for 2172
    // (a language outside the five gets that German copy); FALSE when it
    // cannot be made.
    BOOL Create(HWND parent = nullptr);
    // Shows it, keeps it above other windows and paints it now.
    void ShowOnTop();
    void Destroy();
    HWND window() const { return window_; }

    // The object whose window is open (nullptr when none).
    static CInitDlg* Current();

private:
    static BOOL procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL OnInitDialog();

    HWND window_ = nullptr;
};
