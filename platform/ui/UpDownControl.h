#pragma once
// The up-down control ("msctls_updown32", the spin next to a number field): a
// range and a position, moved by taps on its halves; with a buddy window
// (UDS_SETBUDDYINT) the position is written into the buddy's text.

#include "platform/ui/ControlSupport.h"

namespace plat::ui {

inline constexpr const char16_t* UPDOWN_CLASS = u"msctls_updown32";
inline constexpr DWORD UDS_WRAP = 0x1;
inline constexpr DWORD UDS_SETBUDDYINT = 0x2;
inline constexpr DWORD UDS_ALIGNRIGHT = 0x4;
inline constexpr DWORD UDS_AUTOBUDDY = 0x10;
inline constexpr DWORD UDS_ARROWKEYS = 0x20;
inline constexpr DWORD UDS_HORZ = 0x40;
inline constexpr DWORD UDS_NOTHOUSANDS = 0x80;
inline constexpr UINT UDM_SETRANGE = WM_USER + 101;
inline constexpr UINT UDM_GETRANGE = WM_USER + 102;
inline constexpr UINT UDM_SETPOS = WM_USER + 103;
inline constexpr UINT UDM_GETPOS = WM_USER + 104;
inline constexpr UINT UDM_SETBUDDY = WM_USER + 105;
inline constexpr UINT UDM_GETBUDDY = WM_USER + 106;
inline constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
inline constexpr UINT UDM_GETRANGE32 = WM_USER + 112;
inline constexpr UINT UDN_DELTAPOS = static_cast<UINT>(-722);

// Handed to the parent with UDN_DELTAPOS before the position moves; a
// non-zero answer keeps the position.
struct NMUPDOWN {
    NMHDR hdr;
    int iPos = 0;
    int iDelta = 0;
};

class UpDownControl : public WindowState {
public:
    UpDownControl(HWND window, const CREATESTRUCT& create);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void step(int delta);
    void setPosition(int position);

    HWND window_;
    HWND buddy_ = nullptr;
    int low_ = 100;  // the device's default range runs downwards
    int high_ = 0;
    int position_ = 0;
};

}  // namespace plat::ui
