#pragma once
// Messages, notification codes and records of the standard controls, with
// the device's values.

#include "platform/Process.h"
#include "platform/ui/WindowMessages.h"

// Class names of the standard controls.
inline constexpr const char16_t* WC_STATIC = u"Static";
inline constexpr const char16_t* WC_BUTTON = u"Button";
inline constexpr const char16_t* WC_EDIT = u"Edit";
inline constexpr const char16_t* WC_LISTBOX = u"ListBox";
inline constexpr const char16_t* WC_COMBOBOX = u"ComboBox";
inline constexpr const char16_t* WC_DIALOG = u"Dialog";
inline constexpr const char16_t* PROGRESS_CLASS = u"msctls_progress32";
inline constexpr const char16_t* WC_TABCONTROL = u"SysTabControl32";
inline constexpr const char16_t* WC_LISTVIEW = u"SysListView32";
inline constexpr const char16_t* DATETIMEPICK_CLASS = u"SysDateTimePick32";
inline constexpr const char16_t* STATUSCLASSNAME = u"msctls_statusbar32";
inline constexpr const char16_t* TOOLBARCLASSNAME = u"ToolbarWindow32";
inline constexpr const char16_t* WC_MENUBAR = u"menu_worker";

// Buttons.
enum ButtonMessage : UINT { BM_GETCHECK = 0xF0, BM_SETCHECK = 0xF1, BM_GETSTATE = 0xF2, BM_SETSTATE = 0xF3, BM_SETSTYLE = 0xF4, BM_CLICK = 0xF5 };
enum ButtonCheck : WPARAM { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2, BST_PUSHED = 4, BST_FOCUS = 8 };
enum ButtonNotification : WORD { BN_CLICKED = 0, BN_PAINT = 1, BN_DISABLE = 4, BN_DOUBLECLICKED = 5, BN_SETFOCUS = 6, BN_KILLFOCUS = 7 };

// Edits.
enum EditMessage : UINT {
    EM_GETSEL = 0xB0,
    EM_SETSEL = 0xB1,
    EM_GETRECT = 0xB2,
    EM_SCROLLCARET = 0xB7,
    EM_GETMODIFY = 0xB8,
    EM_SETMODIFY = 0xB9,
    EM_GETLINECOUNT = 0xBA,
    EM_LINEINDEX = 0xBB,
    EM_LINELENGTH = 0xC1,
    EM_REPLACESEL = 0xC2,
    EM_GETLINE = 0xC4,
    EM_LIMITTEXT = 0xC5,
    EM_SETLIMITTEXT = 0xC5,
    EM_CANUNDO = 0xC6,
    EM_UNDO = 0xC7,
    EM_LINEFROMCHAR = 0xC9,
    EM_EMPTYUNDOBUFFER = 0xCD,
    EM_SETPASSWORDCHAR = 0xCC,
    EM_GETPASSWORDCHAR = 0xD2,
    EM_SETREADONLY = 0xCF,
    EM_GETLIMITTEXT = 0xD5,
};
enum EditNotification : WORD {
    EN_SETFOCUS = 0x100,
    EN_KILLFOCUS = 0x200,
    EN_CHANGE = 0x300,
    EN_UPDATE = 0x400,
    EN_ERRSPACE = 0x500,
    EN_MAXTEXT = 0x501,
};

// List boxes.
enum ListBoxMessage : UINT {
    LB_ADDSTRING = 0x180,
    LB_INSERTSTRING = 0x181,
    LB_DELETESTRING = 0x182,
    LB_RESETCONTENT = 0x184,
    LB_SETSEL = 0x185,
    LB_SETCURSEL = 0x186,
    LB_GETSEL = 0x187,
    LB_GETCURSEL = 0x188,
    LB_GETTEXT = 0x189,
    LB_GETTEXTLEN = 0x18A,
    LB_GETCOUNT = 0x18B,
    LB_SELECTSTRING = 0x18C,
    LB_GETTOPINDEX = 0x18E,
    LB_FINDSTRING = 0x18F,
    LB_GETSELCOUNT = 0x190,
    LB_GETSELITEMS = 0x191,
    LB_SETTOPINDEX = 0x197,
    LB_GETITEMRECT = 0x198,
    LB_GETITEMDATA = 0x199,
    LB_SETITEMDATA = 0x19A,
    LB_SETCARETINDEX = 0x19E,
    LB_GETCARETINDEX = 0x19F,
    LB_SETITEMHEIGHT = 0x1A0,
    LB_GETITEMHEIGHT = 0x1A1,
    LB_FINDSTRINGEXACT = 0x1A2,
};
enum ListBoxNotification : WORD { LBN_SELCHANGE = 1, LBN_DBLCLK = 2, LBN_SELCANCEL = 3, LBN_SETFOCUS = 4, LBN_KILLFOCUS = 5 };
inline constexpr LRESULT LB_ERR = -1;
inline constexpr LRESULT LB_ERRSPACE = -2;

// Combo boxes.
enum ComboBoxMessage : UINT {
    CB_GETEDITSEL = 0x140,
    CB_LIMITTEXT = 0x141,
    CB_SETEDITSEL = 0x142,
    CB_ADDSTRING = 0x143,
    CB_DELETESTRING = 0x144,
    CB_GETCOUNT = 0x146,
    CB_GETCURSEL = 0x147,
    CB_GETLBTEXT = 0x148,
    CB_GETLBTEXTLEN = 0x149,
    CB_INSERTSTRING = 0x14A,
    CB_RESETCONTENT = 0x14B,
    CB_FINDSTRING = 0x14C,
    CB_SELECTSTRING = 0x14D,
    CB_SETCURSEL = 0x14E,
    CB_SHOWDROPDOWN = 0x14F,
    CB_GETITEMDATA = 0x150,
    CB_SETITEMDATA = 0x151,
    CB_GETDROPPEDCONTROLRECT = 0x152,
    CB_SETITEMHEIGHT = 0x153,
    CB_GETITEMHEIGHT = 0x154,
    CB_GETDROPPEDSTATE = 0x157,
    CB_FINDSTRINGEXACT = 0x158,
};
enum ComboBoxNotification : WORD {
    CBN_SELCHANGE = 1,
    CBN_DBLCLK = 2,
    CBN_SETFOCUS = 3,
    CBN_KILLFOCUS = 4,
    CBN_EDITCHANGE = 5,
    CBN_EDITUPDATE = 6,
    CBN_DROPDOWN = 7,
    CBN_CLOSEUP = 8,
    CBN_SELENDOK = 9,
    CBN_SELENDCANCEL = 10,
};
inline constexpr LRESULT CB_ERR = -1;

// Static controls.
enum StaticMessage : UINT { STM_SETIMAGE = 0x172, STM_GETIMAGE = 0x173 };
enum StaticNotification : WORD { STN_CLICKED = 0 };

// Common-control notification codes (WM_NOTIFY).
enum CommonNotification : UINT {
    NM_CLICK = static_cast<UINT>(-2),
    NM_DBLCLK = static_cast<UINT>(-3),
    NM_RETURN = static_cast<UINT>(-4),
    NM_SETFOCUS = static_cast<UINT>(-7),
    NM_KILLFOCUS = static_cast<UINT>(-8),
};

// Progress bars.
enum ProgressMessage : UINT {
    PBM_SETRANGE = WM_USER + 1,
    PBM_SETPOS = WM_USER + 2,
    PBM_DELTAPOS = WM_USER + 3,
    PBM_SETSTEP = WM_USER + 4,
    PBM_STEPIT = WM_USER + 5,
    PBM_SETRANGE32 = WM_USER + 6,
    PBM_GETRANGE = WM_USER + 7,
    PBM_GETPOS = WM_USER + 8,
};

// Tab controls.
enum TabMessage : UINT {
    TCM_FIRST = 0x1300,
    TCM_GETITEMCOUNT = TCM_FIRST + 4,
    TCM_GETITEM = TCM_FIRST + 60,
    TCM_SETITEM = TCM_FIRST + 61,
    TCM_INSERTITEM = TCM_FIRST + 62,
    TCM_DELETEITEM = TCM_FIRST + 8,
    TCM_DELETEALLITEMS = TCM_FIRST + 9,
    TCM_GETCURSEL = TCM_FIRST + 11,
    TCM_SETCURSEL = TCM_FIRST + 12,
    TCM_ADJUSTRECT = TCM_FIRST + 40,
};
enum TabNotification : UINT { TCN_SELCHANGE = static_cast<UINT>(-551), TCN_SELCHANGING = static_cast<UINT>(-552) };
enum TabItemMask : UINT { TCIF_TEXT = 0x1, TCIF_IMAGE = 0x2, TCIF_PARAM = 0x8 };
struct TCITEM {
    UINT mask = 0;
    DWORD dwState = 0;
    DWORD dwStateMask = 0;
    char16_t* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = -1;
    LPARAM lParam = 0;
};

// List views.
enum ListViewMessage : UINT {
    LVM_FIRST = 0x1000,
    LVM_GETITEMCOUNT = LVM_FIRST + 4,
    LVM_DELETEITEM = LVM_FIRST + 8,
    LVM_DELETEALLITEMS = LVM_FIRST + 9,
    LVM_GETNEXTITEM = LVM_FIRST + 12,
    LVM_ENSUREVISIBLE = LVM_FIRST + 19,
    LVM_DELETECOLUMN = LVM_FIRST + 28,
    LVM_SETCOLUMNWIDTH = LVM_FIRST + 30,
    LVM_SETITEMSTATE = LVM_FIRST + 43,
    LVM_GETITEMSTATE = LVM_FIRST + 44,
    LVM_GETSELECTEDCOUNT = LVM_FIRST + 50,
    LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54,
    LVM_GETITEM = LVM_FIRST + 75,
    LVM_SETITEM = LVM_FIRST + 76,
    LVM_INSERTITEM = LVM_FIRST + 77,
    LVM_FINDITEM = LVM_FIRST + 83,
    LVM_INSERTCOLUMN = LVM_FIRST + 97,
    LVM_GETITEMTEXT = LVM_FIRST + 115,
    LVM_SETITEMTEXT = LVM_FIRST + 116,
};
enum ListViewNotification : UINT {
    LVN_ITEMCHANGING = static_cast<UINT>(-100),
    LVN_ITEMCHANGED = static_cast<UINT>(-101),
    LVN_DELETEITEM = static_cast<UINT>(-103),
    LVN_COLUMNCLICK = static_cast<UINT>(-108),
};
enum ListViewItemMask : UINT { LVIF_TEXT = 0x1, LVIF_IMAGE = 0x2, LVIF_PARAM = 0x4, LVIF_STATE = 0x8 };
enum ListViewItemState : UINT { LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2 };
enum ListViewNext : UINT { LVNI_ALL = 0x0, LVNI_FOCUSED = 0x1, LVNI_SELECTED = 0x2 };
enum ListViewColumnMask : UINT { LVCF_FMT = 0x1, LVCF_WIDTH = 0x2, LVCF_TEXT = 0x4, LVCF_SUBITEM = 0x8 };
enum ListViewFindFlags : UINT { LVFI_PARAM = 0x1, LVFI_STRING = 0x2 };
struct LVITEM {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    UINT stateMask = 0;
    char16_t* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    LPARAM lParam = 0;
};
struct LVCOLUMN {
    UINT mask = 0;
    int fmt = 0;
    int cx = 0;
    char16_t* pszText = nullptr;
    int cchTextMax = 0;
    int iSubItem = 0;
};
struct LVFINDINFO {
    UINT flags = 0;
    const char16_t* psz = nullptr;
    LPARAM lParam = 0;
};
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction;
    LPARAM lParam = 0;
};

// Date and time pickers.
enum DateTimeMessage : UINT {
    DTM_FIRST = 0x1000,
    DTM_GETSYSTEMTIME = DTM_FIRST + 1,
    DTM_SETSYSTEMTIME = DTM_FIRST + 2,
    DTM_SETFORMAT = DTM_FIRST + 50,
};
enum DateTimeResult : LRESULT { GDT_ERROR = -1, GDT_VALID = 0, GDT_NONE = 1 };
enum DateTimeNotification : UINT { DTN_DATETIMECHANGE = static_cast<UINT>(-759) };
using SYSTEMTIME = plat::SystemTime;
struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags = GDT_VALID;
    SYSTEMTIME st;
};

// Status bars.
enum StatusBarMessage : UINT {
    SB_SETTEXT = WM_USER + 11,
    SB_GETTEXT = WM_USER + 13,
    SB_GETTEXTLENGTH = WM_USER + 12,
    SB_SETPARTS = WM_USER + 4,
    SB_GETPARTS = WM_USER + 6,
    SB_SIMPLE = WM_USER + 9,
};
enum : WPARAM { SBT_OWNERDRAW = 0x1000, SBT_NOBORDERS = 0x100 };

// Tool bars.
enum ToolBarMessage : UINT {
    TB_ENABLEBUTTON = WM_USER + 1,
    TB_CHECKBUTTON = WM_USER + 2,
    TB_HIDEBUTTON = WM_USER + 4,
    TB_ISBUTTONENABLED = WM_USER + 9,
    TB_ISBUTTONCHECKED = WM_USER + 10,
    TB_ISBUTTONHIDDEN = WM_USER + 12,
    TB_SETSTATE = WM_USER + 17,
    TB_GETSTATE = WM_USER + 18,
    TB_ADDBUTTONS = WM_USER + 20,
    TB_DELETEBUTTON = WM_USER + 22,
    TB_BUTTONCOUNT = WM_USER + 24,
    TB_BUTTONSTRUCTSIZE = WM_USER + 30,
};
enum ToolBarState : BYTE { TBSTATE_CHECKED = 0x1, TBSTATE_PRESSED = 0x2, TBSTATE_ENABLED = 0x4, TBSTATE_HIDDEN = 0x8 };
enum ToolBarStyle : BYTE { TBSTYLE_BUTTON = 0x0, TBSTYLE_SEP = 0x1, TBSTYLE_CHECK = 0x2, TBSTYLE_DROPDOWN = 0x8 };
struct TBBUTTON {
    int iBitmap = 0;
    int idCommand = 0;
    BYTE fsState = TBSTATE_ENABLED;
    BYTE fsStyle = TBSTYLE_BUTTON;
    uintptr_t dwData = 0;
    intptr_t iString = 0;
};
