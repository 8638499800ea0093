#pragma once
// The drop-down list of the owner-drawn combo box: a "LISTBOX" window owned by
// the combo's parent, made when the combo opens and destroyed when it closes.
// A tap on an item selects it and closes the list; a tap on the scroll bar's
// strip only scrolls.

#include "platform/ui/WindowTypes.h"

class CQVRCombo;

class CQVRComboList {
public:
    // visible, border, vertical scroll bar, tab stop, no integral height, sorted
    static constexpr DWORD kStyle = 0x10A10102;
    static constexpr int kId = 0x3C6F;

    explicit CQVRComboList(CQVRCombo* owner) : owner_(owner) {}
    ~CQVRComboList();
    CQVRComboList(const CQVRComboList&) = delete;
    CQVRComboList& operator=(const CQVRComboList&) = delete;

    // Makes the list window, owned by `ownerWindow`; false when it cannot be made.
    bool create(HWND ownerWindow, HINSTANCE instance);
    void destroyWindow();
    HWND window() const { return window_; }
    CQVRCombo* owner() const { return owner_; }

private:
    static LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    CQVRCombo* owner_;
    HWND window_ = nullptr;
};
