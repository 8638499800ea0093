#pragma once
// The drop-down list of the owner-drawn combo box: a "LISTBOX" window owned by
// the combo's parent, made when the combo opens and destroyed when it closes.
// A tap on an item selects it and closes the list. When not every item fits,
// the list shows the window's vertical scroll bar (ScrollBars.h): a tap on
// its arrows scrolls a row, on its track a page, and its thumb drags. Keys
// act as on the platform's drop-down list (ComboBoxLogic): the arrow keys,
// Page Up/Down, Home and End move the selection and scroll it into view,
// a typed letter moves it to the next item that begins with it, Enter (or
// F4) closes the list with it, Escape closes the list with the selection it
// opened with.

#include <memory>

#include "platform/ui/ComboBoxLogic.h"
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
    // Once the window holds its items and has its place: selects `position`
    // (-1 for none) and shows the rows from it on, the last rows filling the
    // list, with the scroll bar when not every item fits.
    void show(int position);
    void destroyWindow();
    HWND window() const { return window_; }
    CQVRCombo* owner() const { return owner_; }

private:
    static LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The rows the window's height holds (at least one).
    int rows() const;
    // Shows the logic's mark as the selection, its first row and the scroll bar.
    void showLogic();
    void scroll(WORD request, int position);
    // A key; false when it means nothing to the list. May close the list.
    bool key(UINT virtualKey);

    CQVRCombo* owner_;
    HWND window_ = nullptr;
    std::unique_ptr<plat::ui::ComboBoxLogic> logic_;  // while the list is shown
    int opened_ = -1;                                 // the position selected when it opened
};
