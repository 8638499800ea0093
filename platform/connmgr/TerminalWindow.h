#pragma once
// The terminal window of a manual dial: a top-level window of class "TermWnd"
// holding a label, the input control of class "TermCtrl" (it takes WM_CHAR)
// and an OK button (id 1). WM_COMMAND with control id 1 confirms it: what was
// typed, and whether the window was visible then, go to the connection's
// record (ConnectionTable) and the window closes.

#include "platform/connmgr/ConnMgrTypes.h"

namespace plat::connmgr {

inline constexpr char16_t kTerminalClass[] = u"TermWnd";
inline constexpr char16_t kTerminalControlClass[] = u"TermCtrl";

class TerminalWindow {
public:
    // Opens the window for the connection on the calling thread.
    static HWND open(HCONNECTION connection);
    // Closes the connection's window when this process shows one.
    static void closeFor(HCONNECTION connection);
};

}  // namespace plat::connmgr
