#include "platform/ui/CrossProcessMessages.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "platform/text/WideText.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/WindowMessages.h"

namespace plat::ui {

namespace {

// System messages whose parameters are plain values for every window. Not
// WM_TIMER: its lParam is the callback the receiver would call.
constexpr std::array kPlainSystemMessages = {
    WM_NULL,          WM_MOVE,       WM_SIZE,     WM_ACTIVATE,   WM_SETFOCUS,     WM_KILLFOCUS,   WM_ENABLE,
    WM_GETTEXTLENGTH, WM_CLOSE,      WM_QUIT,     WM_SHOWWINDOW, WM_KEYDOWN,      WM_KEYUP,       WM_CHAR,
    WM_COMMAND,       WM_SYSCOMMAND, WM_HSCROLL,  WM_VSCROLL,    WM_MOUSEMOVE,    WM_LBUTTONDOWN, WM_LBUTTONUP,
    WM_LBUTTONDBLCLK, WM_CUT,        WM_COPY,     WM_PASTE,      WM_CLEAR,        WM_UNDO,        BM_GETCHECK,
    BM_SETCHECK,      BM_GETSTATE,   BM_CLICK,    EM_SETSEL,     EM_LIMITTEXT,    LB_SETCURSEL,   LB_GETCURSEL,
    LB_GETCOUNT,      LB_GETTEXTLEN, CB_GETCOUNT, CB_GETCURSEL,  CB_GETLBTEXTLEN, CB_SETCURSEL,   CB_SHOWDROPDOWN,
};

// Messages of the application's range that cross to any window: the dial-up
// notices, whose parameters are the state and the error.
constexpr std::array kPlainApplicationMessages = {WM_RASDIALEVENT};

constexpr UINT kTabSetCurFocus = TCM_FIRST + 48;

// The controls' own messages of the application's range that carry plain
// values, by class.
struct ClassMessages {
    const char16_t* className;
    std::initializer_list<UINT> messages;
};

const ClassMessages kPlainControlMessages[] = {
    {PROGRESS_CLASS, {PBM_SETRANGE, PBM_SETPOS, PBM_DELTAPOS, PBM_SETSTEP, PBM_STEPIT, PBM_SETRANGE32, PBM_GETPOS}},
    {WC_TABCONTROL, {TCM_GETITEMCOUNT, TCM_GETCURSEL, TCM_SETCURSEL, kTabSetCurFocus}},
    {TOOLBARCLASSNAME, {TB_ENABLEBUTTON, TB_CHECKBUTTON, TB_HIDEBUTTON, TB_ISBUTTONENABLED, TB_ISBUTTONCHECKED}},
};

template <size_t N>
bool listed(const std::array<UINT, N>& list, UINT message) {
    return std::find(list.begin(), list.end(), message) != list.end();
}

bool listedForSomeClass(UINT message) {
    for (const ClassMessages& entry : kPlainControlMessages) {
        if (std::find(entry.messages.begin(), entry.messages.end(), message) != entry.messages.end()) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool mayCrossProcesses(UINT message) {
    return listed(kPlainSystemMessages, message) || listed(kPlainApplicationMessages, message) ||
           listedForSomeClass(message);
}

bool acceptsFromOtherProcess(std::u16string_view className, UINT message) {
    if (listed(kPlainSystemMessages, message) || listed(kPlainApplicationMessages, message)) {
        return true;
    }
    for (const ClassMessages& entry : kPlainControlMessages) {
        if (wideEqualsNoCase(className, entry.className)) {
            return std::find(entry.messages.begin(), entry.messages.end(), message) != entry.messages.end();
        }
    }
    return false;
}

}  // namespace plat::ui
