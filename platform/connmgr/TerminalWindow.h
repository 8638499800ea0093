#pragma once
// The terminal window of a request that the Connection Manager serves
// without dialling (the dialer's own terminal window, platform/ras): what was
// typed when it is confirmed, and whether the window was visible then, go to
// the connection's record (ConnectionTable).

#include "platform/connmgr/ConnMgrTypes.h"
#include "platform/ras/TerminalWindow.h"

namespace plat::connmgr {

using plat::ras::kTerminalClass;
using plat::ras::kTerminalControlClass;

class TerminalWindow {
public:
    // Opens the window for the connection on the calling thread.
    static HWND open(HCONNECTION connection);
    // Closes the connection's window when this process shows one.
    static void closeFor(HCONNECTION connection);
};

}  // namespace plat::connmgr
