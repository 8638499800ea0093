#pragma once
// Dialling the phone book's entries on the modem's serial port, and the
// connections that result.
//
// A dial opens the port of the entry's modem (its TAPI line in the telephony
// configuration), sends "AT", the modem's initialisation commands
// (HKLM\Drivers\Unimodem\Init values "1" to "5"), the entry's dial modifier,
// the commands typed into the terminal window when the configuration asks for
// it (TerminalWindow), then the dial command; each command's answer is waited
// for 20 s, as long as the suite's own phone link waits, and waits for CONNECT, BUSY, NO CARRIER, NO DIALTONE,
// ERROR or the set-up time-out. An initialisation command with a SIM PIN that
// the modem refuses while its SIM is ready already (no PIN pending) does not
// stop the dial. No PPP runs: the link counts as up until it is
// hung up or the modem reports NO CARRIER. Connections are listed in a table
// that every process of the device sees; the process that dialled keeps the
// port and watches the line, and hangs up when any process asks.

#include <functional>

#include "platform/ras/RasTypes.h"

namespace plat::ras {

// Receives each state of a dial (and a later drop of the line) with its error.
using RasNotifier = std::function<void(DWORD state, DWORD error)>;

class RasDialer {
public:
    // With a notifier the dial runs on a thread of its own and the call returns
    // 0 at once; without one it returns when the link is up (0) or the dial
    // failed (the error). *handle names the connection in both cases, so a
    // failed one can be hung up.
    static DWORD dial(const RasDialParams& params, RasNotifier notifier, HRASCONN* handle);
    // 0, or RAS_ERROR_INVALID_HANDLE for a handle that names no connection.
    static DWORD hangUp(HRASCONN handle);
    static DWORD getConnectStatus(HRASCONN handle, RasConnStatus* status);
    // Connections that are dialling or up. Fills at most `capacity` records;
    // *count gets the number of connections, and the result is
    // RAS_ERROR_BUFFER_TOO_SMALL when they did not all fit.
    static DWORD enumConnections(RasConnection* connections, DWORD capacity, DWORD* count);
    // The silence kept before and after the escape "+++" of a hang-up, in real
    // milliseconds (default 1100: modems wait one second, S12 = 50). It must
    // exceed the modem's own guard time.
    static void setEscapeGuardTime(uint32_t ms);
};

}  // namespace plat::ras
