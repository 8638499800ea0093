#pragma once
// What the owner-drawn radio button (CBtnEx) and check box (CChkEx) share: a
// "BUTTON" window with the owner-draw style and an empty caption whose check
// state the object keeps, drawn as a frame of lines with a cross when checked.
//
// The button window sends WM_DRAWITEM and WM_COMMAND to its parent; the
// parent hands them back through the family's message forwarder (drawItem,
// command).

#include <cstdint>

#include "platform/Error.h"
#include "platform/ui/WindowTypes.h"

class OwnerDrawnCheck {
public:
    virtual ~OwnerDrawnCheck();
    OwnerDrawnCheck(const OwnerDrawnCheck&) = delete;
    OwnerDrawnCheck& operator=(const OwnerDrawnCheck&) = delete;

    // Creates the window as a child of `parent`: S_OK, or the system error
    // (never 0) when the window cannot be made.
    HRESULT create(const RECT& given, HWND parent, UINT id);
    HWND window() const { return window_; }
    bool checked() const { return checked_ != 0; }

    // Draws the frame, and the cross when checked: only for buttons and only
    // when the whole item is to be drawn.
    void drawItem(const DRAWITEMSTRUCT& item);
    // A reflected command notification; BN_CLICKED clicks the control.
    void command(WORD notification);

protected:
    OwnerDrawnCheck() = default;
    virtual RECT windowRect(const RECT& given) const = 0;
    virtual DWORD windowStyle() const = 0;
    // The drawn frame's size for a control of this client size.
    virtual SIZE frameSize(SIZE client) const = 0;
    virtual void click() = 0;

    void setChecked(bool checked);
    void toggle() { setChecked(!checked()); }

private:
    static LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_ = nullptr;
    uint8_t checked_ = 0;
};
