/*
 * Defines the numbers and records by which a program and its controls talk. A program sends a
 * control a message, often with a pointer to a record in lParam, and reads the LRESULT; the
 * control reports back to its parent with a notification code, the older controls through
 * WM_COMMAND and the common controls mainly through WM_NOTIFY. Many numbers are shared between
 * kinds of control, so a value has meaning only together with the window it is sent to. The
 * constants are at global scope, unlike the classes in plat::ui.
 */
#pragma once
// Messages, notification codes and records of the standard controls, with
// the device's values.

#include "platform/process/Process.h"
#include "platform/ui/WindowMessages.h"

// Class names of the standard controls.
inline constexpr const char16_t* WC_STATIC = u"Static";
inline constexpr const char16_t* WC_BUTTON = u"Button";
inline constexpr const char16_t* WC_EDIT = u"Edit";
inline constexpr const char16_t* WC_LISTBOX = u"ListBox";
inline constexpr const char16_t* WC_COMBOBOX = u"ComboBox";
inline constexpr const char16_t* WC_DIALOG = u"Dialog";
// registerCommonControlClasses() registers this name and the other common controls' names below.
// The text itself is the key by which a window finds its class, so changing it would break dialog
// templates that spell it out.
inline constexpr const char16_t* PROGRESS_CLASS = u"msctls_progress32";
inline constexpr const char16_t* WC_TABCONTROL = u"SysTabControl32";
inline constexpr const char16_t* WC_LISTVIEW = u"SysListView32";
inline constexpr const char16_t* DATETIMEPICK_CLASS = u"SysDateTimePick32";
inline constexpr const char16_t* STATUSCLASSNAME = u"msctls_statusbar32";
inline constexpr const char16_t* TOOLBARCLASSNAME = u"ToolbarWindow32";
inline constexpr const char16_t* WC_MENUBAR = u"menu_worker";

// Buttons.
inline constexpr UINT BM_GETCHECK = 0xF0;
inline constexpr UINT BM_SETCHECK = 0xF1;
inline constexpr UINT BM_GETSTATE = 0xF2;
inline constexpr UINT BM_SETSTATE = 0xF3;
inline constexpr UINT BM_SETSTYLE = 0xF4;
inline constexpr UINT BM_CLICK = 0xF5;
inline constexpr WPARAM BST_UNCHECKED = 0;
inline constexpr WPARAM BST_CHECKED = 1;
inline constexpr WPARAM BST_INDETERMINATE = 2;
// From here the button states are bits added to the check state in the low two bits. A checked
// button with the focus reads 1 + 8 = 9, so compare (state & 3) with BST_CHECKED, not the whole
// value.
inline constexpr WPARAM BST_PUSHED = 4;
inline constexpr WPARAM BST_FOCUS = 8;
// Notification codes of this kind are WORDs because they travel in the high word of WM_COMMAND's
// wParam, with the control's id in the low word.
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD BN_PAINT = 1;
inline constexpr WORD BN_DISABLE = 4;
inline constexpr WORD BN_DOUBLECLICKED = 5;
inline constexpr WORD BN_SETFOCUS = 6;
inline constexpr WORD BN_KILLFOCUS = 7;

// Edits.
inline constexpr UINT EM_GETSEL = 0xB0;
inline constexpr UINT EM_SETSEL = 0xB1;
inline constexpr UINT EM_GETRECT = 0xB2;
inline constexpr UINT EM_SCROLLCARET = 0xB7;
inline constexpr UINT EM_GETMODIFY = 0xB8;
inline constexpr UINT EM_SETMODIFY = 0xB9;
inline constexpr UINT EM_GETLINECOUNT = 0xBA;
inline constexpr UINT EM_LINEINDEX = 0xBB;
inline constexpr UINT EM_LINELENGTH = 0xC1;
inline constexpr UINT EM_REPLACESEL = 0xC2;
inline constexpr UINT EM_GETLINE = 0xC4;
inline constexpr UINT EM_LIMITTEXT = 0xC5;
// The same number as EM_LIMITTEXT under a second name; a switch can have a case for one of them
// only, since two would be duplicate labels.
inline constexpr UINT EM_SETLIMITTEXT = 0xC5;
inline constexpr UINT EM_CANUNDO = 0xC6;
inline constexpr UINT EM_UNDO = 0xC7;
inline constexpr UINT EM_LINEFROMCHAR = 0xC9;
inline constexpr UINT EM_EMPTYUNDOBUFFER = 0xCD;
inline constexpr UINT EM_SETPASSWORDCHAR = 0xCC;
inline constexpr UINT EM_GETPASSWORDCHAR = 0xD2;
inline constexpr UINT EM_SETREADONLY = 0xCF;
inline constexpr UINT EM_GETLIMITTEXT = 0xD5;
// Edit codes start at 0x100, clear of the small numbers that buttons, list boxes and combo boxes
// use.
inline constexpr WORD EN_SETFOCUS = 0x100;
inline constexpr WORD EN_KILLFOCUS = 0x200;
inline constexpr WORD EN_CHANGE = 0x300;
inline constexpr WORD EN_UPDATE = 0x400;
inline constexpr WORD EN_ERRSPACE = 0x500;
inline constexpr WORD EN_MAXTEXT = 0x501;

// List boxes.
inline constexpr UINT LB_ADDSTRING = 0x180;
inline constexpr UINT LB_INSERTSTRING = 0x181;
inline constexpr UINT LB_DELETESTRING = 0x182;
inline constexpr UINT LB_RESETCONTENT = 0x184;
inline constexpr UINT LB_SETSEL = 0x185;
inline constexpr UINT LB_SETCURSEL = 0x186;
inline constexpr UINT LB_GETSEL = 0x187;
inline constexpr UINT LB_GETCURSEL = 0x188;
inline constexpr UINT LB_GETTEXT = 0x189;
inline constexpr UINT LB_GETTEXTLEN = 0x18A;
inline constexpr UINT LB_GETCOUNT = 0x18B;
inline constexpr UINT LB_SELECTSTRING = 0x18C;
inline constexpr UINT LB_GETTOPINDEX = 0x18E;
inline constexpr UINT LB_FINDSTRING = 0x18F;
inline constexpr UINT LB_GETSELCOUNT = 0x190;
inline constexpr UINT LB_GETSELITEMS = 0x191;
inline constexpr UINT LB_SETTOPINDEX = 0x197;
inline constexpr UINT LB_GETITEMRECT = 0x198;
inline constexpr UINT LB_GETITEMDATA = 0x199;
inline constexpr UINT LB_SETITEMDATA = 0x19A;
inline constexpr UINT LB_SETCARETINDEX = 0x19E;
inline constexpr UINT LB_GETCARETINDEX = 0x19F;
inline constexpr UINT LB_SETITEMHEIGHT = 0x1A0;
inline constexpr UINT LB_GETITEMHEIGHT = 0x1A1;
inline constexpr UINT LB_FINDSTRINGEXACT = 0x1A2;
// The same value as CBN_SELCHANGE and BN_PAINT: a parent has to know from the id which control is
// speaking before it reads the code.
inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD LBN_DBLCLK = 2;
inline constexpr WORD LBN_SELCANCEL = 3;
inline constexpr WORD LBN_SETFOCUS = 4;
inline constexpr WORD LBN_KILLFOCUS = 5;
// -1 is also a possible item data value, so an LB_GETITEMDATA answer of -1 does not by itself
// prove a failure.
inline constexpr LRESULT LB_ERR = -1;
// Kept apart from LB_ERR so that a caller can tell lack of room from a bad index; testing for a
// result below 0 catches both.
inline constexpr LRESULT LB_ERRSPACE = -2;

// Combo boxes.
inline constexpr UINT CB_GETEDITSEL = 0x140;
inline constexpr UINT CB_LIMITTEXT = 0x141;
inline constexpr UINT CB_SETEDITSEL = 0x142;
inline constexpr UINT CB_ADDSTRING = 0x143;
inline constexpr UINT CB_DELETESTRING = 0x144;
inline constexpr UINT CB_GETCOUNT = 0x146;
inline constexpr UINT CB_GETCURSEL = 0x147;
inline constexpr UINT CB_GETLBTEXT = 0x148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x149;
inline constexpr UINT CB_INSERTSTRING = 0x14A;
inline constexpr UINT CB_RESETCONTENT = 0x14B;
inline constexpr UINT CB_FINDSTRING = 0x14C;
inline constexpr UINT CB_SELECTSTRING = 0x14D;
inline constexpr UINT CB_SETCURSEL = 0x14E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x14F;
inline constexpr UINT CB_GETITEMDATA = 0x150;
inline constexpr UINT CB_SETITEMDATA = 0x151;
inline constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x152;
inline constexpr UINT CB_SETITEMHEIGHT = 0x153;
inline constexpr UINT CB_GETITEMHEIGHT = 0x154;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x157;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x158;
// ComboBoxLogic reports this one only when the chosen item differs from the one before. Choosing
// the same item again still ends in CBN_SELENDOK and CBN_CLOSEUP, so a parent that must react to
// every choice cannot rely on this code alone.
inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD CBN_DBLCLK = 2;
inline constexpr WORD CBN_SETFOCUS = 3;
inline constexpr WORD CBN_KILLFOCUS = 4;
inline constexpr WORD CBN_EDITCHANGE = 5;
inline constexpr WORD CBN_EDITUPDATE = 6;
inline constexpr WORD CBN_DROPDOWN = 7;
inline constexpr WORD CBN_CLOSEUP = 8;
inline constexpr WORD CBN_SELENDOK = 9;
inline constexpr WORD CBN_SELENDCANCEL = 10;
// Also the answer of CB_GETCURSEL when nothing is chosen, which matches the -1 that ComboBoxLogic
// keeps for no selection.
inline constexpr LRESULT CB_ERR = -1;

// Static controls.
inline constexpr UINT STM_SETIMAGE = 0x172;
inline constexpr UINT STM_GETIMAGE = 0x173;
// Equal to BN_CLICKED, so a click on a static and one on a button look alike in WM_COMMAND except
// for the id and window.
inline constexpr WORD STN_CLICKED = 0;

// Common-control notification codes (WM_NOTIFY).
inline constexpr UINT NM_CLICK = static_cast<UINT>(-2);
// WM_NOTIFY codes are negative numbers stored unsigned: -3 becomes 0xFFFFFFFD. Without the cast, a
// comparison with the unsigned code field would mix signs.
inline constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
inline constexpr UINT NM_RETURN = static_cast<UINT>(-4);
inline constexpr UINT NM_SETFOCUS = static_cast<UINT>(-7);
inline constexpr UINT NM_KILLFOCUS = static_cast<UINT>(-8);

// Progress bars.
inline constexpr UINT PBM_SETRANGE = WM_USER + 1;
// Numbers from WM_USER up are private to a window class and are reused below: WM_USER + 4 is
// PBM_SETSTEP here, SB_SETPARTS for a status bar and TB_HIDEBUTTON for a tool bar. Sent to the
// wrong window, such a message is taken for another one instead of being ignored.
inline constexpr UINT PBM_SETPOS = WM_USER + 2;
inline constexpr UINT PBM_DELTAPOS = WM_USER + 3;
inline constexpr UINT PBM_SETSTEP = WM_USER + 4;
inline constexpr UINT PBM_STEPIT = WM_USER + 5;
// PBM_SETRANGE packs both limits into the 16-bit halves of lParam; this form gives each limit a
// parameter of its own, for ranges that do not fit 16 bits.
inline constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
inline constexpr UINT PBM_GETRANGE = WM_USER + 7;
inline constexpr UINT PBM_GETPOS = WM_USER + 8;

// Tab controls.
inline constexpr UINT TCM_FIRST = 0x1300;
inline constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
inline constexpr UINT TCM_GETITEM = TCM_FIRST + 60;
inline constexpr UINT TCM_SETITEM = TCM_FIRST + 61;
inline constexpr UINT TCM_INSERTITEM = TCM_FIRST + 62;
inline constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
inline constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
inline constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
inline constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
inline constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
inline constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
inline constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);
inline constexpr UINT TCIF_TEXT = 0x1;
inline constexpr UINT TCIF_IMAGE = 0x2;
inline constexpr UINT TCIF_PARAM = 0x8;
// The mask names the fields that take part, from the TCIF_ bits; a field whose bit is not set is
// to be left alone. To change only a tab's text, set TCIF_TEXT and pszText.
struct TCITEM {
    UINT mask = 0;
    DWORD dwState = 0;
    DWORD dwStateMask = 0;
    char16_t* pszText = nullptr;
    // Matters when text is read: the caller supplies the buffer in pszText and its size here,
    // counted in characters and not in bytes.
    int cchTextMax = 0;
    // -1 stands for no image, since 0 is the first image of a list.
    int iImage = -1;
    LPARAM lParam = 0;
};

// List views.
inline constexpr UINT LVM_FIRST = 0x1000;
inline constexpr UINT LVM_SETIMAGELIST = LVM_FIRST + 3;
inline constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
inline constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
inline constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
inline constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
inline constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;
inline constexpr UINT LVM_HITTEST = LVM_FIRST + 18;
inline constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
inline constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
inline constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
inline constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
inline constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
inline constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
inline constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
// The numbers of messages that carry text, such as this one, are those of the Win32 wide-character
// forms, which agree with the char16_t texts in LVITEM.
inline constexpr UINT LVM_GETITEM = LVM_FIRST + 75;
inline constexpr UINT LVM_SETITEM = LVM_FIRST + 76;
inline constexpr UINT LVM_INSERTITEM = LVM_FIRST + 77;
inline constexpr UINT LVM_FINDITEM = LVM_FIRST + 83;
inline constexpr UINT LVM_INSERTCOLUMN = LVM_FIRST + 97;
inline constexpr UINT LVM_GETITEMTEXT = LVM_FIRST + 115;
inline constexpr UINT LVM_SETITEMTEXT = LVM_FIRST + 116;
inline constexpr UINT LVN_ITEMCHANGING = static_cast<UINT>(-100);
inline constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
inline constexpr UINT LVN_DELETEITEM = static_cast<UINT>(-103);
inline constexpr UINT LVN_COLUMNCLICK = static_cast<UINT>(-108);
inline constexpr UINT LVIF_TEXT = 0x1;
inline constexpr UINT LVIF_IMAGE = 0x2;
inline constexpr UINT LVIF_PARAM = 0x4;
inline constexpr UINT LVIF_STATE = 0x8;
inline constexpr UINT LVIS_FOCUSED = 0x1;
inline constexpr UINT LVIS_SELECTED = 0x2;
// Zero, so it cannot be tested with &; it is what remains when no other LVNI_ bit is given.
// LVM_GETNEXTITEM looks after the index it is passed, so a walk over the items starts from -1.
inline constexpr UINT LVNI_ALL = 0x0;
inline constexpr UINT LVNI_FOCUSED = 0x1;
inline constexpr UINT LVNI_SELECTED = 0x2;
inline constexpr UINT LVCF_FMT = 0x1;
inline constexpr UINT LVCF_WIDTH = 0x2;
inline constexpr UINT LVCF_TEXT = 0x4;
inline constexpr UINT LVCF_SUBITEM = 0x8;
// Image lists of a list view (LVM_SETIMAGELIST wParam); the images are drawn
// at the left of each row, before the item's text.
inline constexpr WPARAM LVSIL_NORMAL = 0;
inline constexpr WPARAM LVSIL_SMALL = 1;
// Parts of a row (LVM_GETITEMRECT: the RECT's left in, the rectangle out).
inline constexpr LONG LVIR_BOUNDS = 0;
inline constexpr LONG LVIR_ICON = 1;
inline constexpr LONG LVIR_LABEL = 2;
// What a point hits (LVM_HITTEST).
inline constexpr UINT LVHT_NOWHERE = 0x1;
inline constexpr UINT LVHT_ONITEMICON = 0x2;
inline constexpr UINT LVHT_ONITEMLABEL = 0x4;
// 0x6, a mask of both parts: test it with (flags & LVHT_ONITEM) != 0, because a hit on the icon
// alone gives 0x2 and would fail an equality test.
inline constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL;
struct LVHITTESTINFO {
    POINT pt;
    UINT flags = 0;
    // Stays -1 until a row is hit, so a record that was never filled in does not point at row 0.
    int iItem = -1;
    int iSubItem = 0;
};
inline constexpr UINT LVFI_PARAM = 0x1;
inline constexpr UINT LVFI_STRING = 0x2;
// One record serves whole items and single cells: iItem is the row and iSubItem the column, where
// 0 is the item itself. As with TCITEM, the mask decides which of the other fields count.
struct LVITEM {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    // Selects the bits of state that are to change. State 2 with stateMask 3 selects the item and
    // takes its focus away; with stateMask 2 it selects the item and leaves the focus as it was.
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
// A search by text or by item data: flags tells which, LVFI_STRING using psz and LVFI_PARAM using
// lParam.
struct LVFINDINFO {
    UINT flags = 0;
    const char16_t* psz = nullptr;
    LPARAM lParam = 0;
};
// NM_CLICK of a list view carries the tapped row (-1 for none) and the point
// in client coordinates in ptAction.
struct NMLISTVIEW {
    // Must stay the first member: WM_NOTIFY passes a pointer to the NMHDR, and the receiver casts
    // it to the full record once the code is known.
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
inline constexpr UINT DTM_FIRST = 0x1000;
// These numbers overlap the list view's, as both start at 0x1000: DTM_SETFORMAT is 0x1032, which a
// list view takes for LVM_GETSELECTEDCOUNT.
inline constexpr UINT DTM_GETSYSTEMTIME = DTM_FIRST + 1;
inline constexpr UINT DTM_SETSYSTEMTIME = DTM_FIRST + 2;
inline constexpr UINT DTM_SETFORMAT = DTM_FIRST + 50;
inline constexpr LRESULT GDT_ERROR = -1;
inline constexpr LRESULT GDT_VALID = 0;
inline constexpr LRESULT GDT_NONE = 1;
inline constexpr UINT DTN_DATETIMECHANGE = static_cast<UINT>(-759);
using SYSTEMTIME = plat::SystemTime;
struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    // Read this before st: with GDT_NONE the picker has no date, and st holds nothing to use.
    DWORD dwFlags = GDT_VALID;
    SYSTEMTIME st;
};

// Status bars.
inline constexpr UINT SB_SETTEXT = WM_USER + 11;
inline constexpr UINT SB_GETTEXT = WM_USER + 13;
inline constexpr UINT SB_GETTEXTLENGTH = WM_USER + 12;
inline constexpr UINT SB_SETPARTS = WM_USER + 4;
inline constexpr UINT SB_GETPARTS = WM_USER + 6;
inline constexpr UINT SB_SIMPLE = WM_USER + 9;
// Drawing flags sit above the low byte of SB_SETTEXT's wParam, which holds the part's index: part
// 2 without borders is 0x102.
inline constexpr WPARAM SBT_OWNERDRAW = 0x1000;
inline constexpr WPARAM SBT_NOBORDERS = 0x100;

// Tool bars.
inline constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;
inline constexpr UINT TB_CHECKBUTTON = WM_USER + 2;
inline constexpr UINT TB_HIDEBUTTON = WM_USER + 4;
inline constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;
inline constexpr UINT TB_ISBUTTONCHECKED = WM_USER + 10;
inline constexpr UINT TB_ISBUTTONHIDDEN = WM_USER + 12;
inline constexpr UINT TB_SETSTATE = WM_USER + 17;
inline constexpr UINT TB_GETSTATE = WM_USER + 18;
inline constexpr UINT TB_ADDBUTTONS = WM_USER + 20;
inline constexpr UINT TB_DELETEBUTTON = WM_USER + 22;
inline constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
// Carries sizeof(TBBUTTON), the step between the entries of the array given to TB_ADDBUTTONS; by
// the Win32 protocol it is sent before buttons are added.
inline constexpr UINT TB_BUTTONSTRUCTSIZE = WM_USER + 30;
// lParam: the image list (HIMAGELIST, kept by the caller while the bar lives);
// returns the list set before.
inline constexpr UINT TB_SETIMAGELIST = WM_USER + 48;
// State bits combine: an enabled, checked button has 0x5. TB_SETSTATE takes such a whole byte, so
// leaving out TBSTATE_ENABLED there disables the button.
inline constexpr BYTE TBSTATE_CHECKED = 0x1;
inline constexpr BYTE TBSTATE_PRESSED = 0x2;
inline constexpr BYTE TBSTATE_ENABLED = 0x4;
inline constexpr BYTE TBSTATE_HIDDEN = 0x8;
// Zero, the absence of the other styles, so a plain button is found by comparing and not with &.
inline constexpr BYTE TBSTYLE_BUTTON = 0x0;
inline constexpr BYTE TBSTYLE_SEP = 0x1;
inline constexpr BYTE TBSTYLE_CHECK = 0x2;
inline constexpr BYTE TBSTYLE_DROPDOWN = 0x8;
struct TBBUTTON {
    int iBitmap = 0;
    int idCommand = 0;
    // Enabled by default, so that a record with only its command and image filled in makes a
    // button that can be tapped.
    BYTE fsState = TBSTATE_ENABLED;
    BYTE fsStyle = TBSTYLE_BUTTON;
    uintptr_t dwData = 0;
    // As wide as a pointer because, in Win32, it can hold either the index of a string or the
    // address of one.
    intptr_t iString = 0;
};
