#pragma once
// The Connection Manager's state, visible to every process of the device: a
// small text file <root>/system/connmgr/state, changed under a file lock.
// It holds whether the service is ready, the connection requests with the
// statuses they are scripted to report, what was typed into their terminal
// windows, and the log of released requests. Requests of processes that have
// ended count as gone.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"
#include "platform/connmgr/ConnMgrTypes.h"

namespace plat::connmgr {

enum class ApiReadiness : DWORD {
    NoEvent = 0,  // the service offers no ready event
    Ready = 1,
    NotReady = 2,  // the event exists but is not signalled
};

// How the connections requested from now on behave.
struct ConnectionScript {
    // Reported by successive status queries; the last one stays.
    std::vector<DWORD> statuses{kStatusWaitingConnection, kStatusConnected};
    // The request opens a terminal window when it first reports waiting.
    bool terminal = false;
};

struct ConnectionRow {
    HCONNECTION handle = 0;
    uint32_t ownerPid = 0;
    // The request as it was made.
    Guid destination;
    DWORD params = 0;
    DWORD flags = 0;
    DWORD priority = 0;
    DWORD maxLatencyMs = 0;
    // Statuses still to report (the last one stays); for a request served by
    // the dialer, until its dial has started.
    std::vector<DWORD> statuses;
    // The dial-up connection that serves the request, 0 when it is not dialled.
    uint32_t rasConnection = 0;
    bool terminal = false;
    bool terminalShown = false;
    bool terminalConfirmed = false;
    bool terminalVisibleAtConfirm = false;
    std::u16string terminalInput;  // what was typed before the terminal was confirmed
};

struct ReleaseRecord {
    HCONNECTION handle = 0;
    LONG cacheSeconds = 0;
    uint32_t pid = 0;  // the releasing process
};

struct ConnMgrState {
    ApiReadiness readiness = ApiReadiness::Ready;
    HRESULT establishResult = S_OK;
    HCONNECTION nextHandle = 0x5001;
    ConnectionScript script;
    std::vector<ConnectionRow> rows;
    std::vector<ReleaseRecord> releases;  // the latest kReleaseLogLength, oldest first
};

inline constexpr size_t kReleaseLogLength = 64;

// The text form of the state file; parsing skips lines it does not understand.
ConnMgrState parseConnMgrState(std::string_view text);
std::string formatConnMgrState(const ConnMgrState& state);

class ConnectionTable {
public:
    // Runs `change` on the state under the lock and writes it back; requests of
    // ended processes are dropped first. False when the state cannot be used.
    static bool update(const std::function<void(ConnMgrState&)>& change);
    static ConnMgrState read();
};

}  // namespace plat::connmgr
