#pragma once
// The device's Connection Manager: it owns the dial-up connections and picks
// the one that serves a destination network.
//
// Destinations are the built-in networks ("The Internet", "Work") and every
// key under HKLM\Software\Microsoft\ConnMgr\Destinations whose DestId value
// holds a GUID text (the key name is the description). A request for a
// destination gets a handle valid in every process of the device; its status
// follows the script of ConnectionManagerScript (waiting, then connected,
// unless a test says otherwise). A request scripted with a terminal opens the
// terminal window of a manual dial ("TermWnd" holding the "TermCtrl" control)
// on the thread that first sees it waiting. Results are COM-style.

#include <optional>

#include "platform/Error.h"
#include "platform/connmgr/ApiReadyEvent.h"
#include "platform/connmgr/ConnMgrTypes.h"

namespace plat::connmgr {

inline constexpr char16_t kDestinationsKey[] = u"Software\\Microsoft\\ConnMgr\\Destinations";

// The built-in networks.
inline constexpr char16_t kInternetNetwork[] = u"{436EF144-B4FB-4863-A041-8F905A62C572}";
inline constexpr char16_t kWorkNetwork[] = u"{A1182988-0D73-439E-87AD-2A5B369F808B}";

class ConnectionManager {
public:
    // The ready event; nullopt when the service offers none.
    static std::optional<ApiReadyEvent> apiReadyEvent();
    // The destination at `index` (from 0); E_FAIL past the last one,
    // E_INVALIDARG without `out`.
    static HRESULT enumDestinations(int index, DestinationInfo* out);
    // Requests a connection. E_INVALIDARG for a missing or malformed request
    // (size, no destination flag, unknown destination); otherwise the scripted
    // result, and on S_OK a new handle in *connection.
    static HRESULT establishConnection(const ConnectionRequest* request, HCONNECTION* connection);
    // The request's current status; E_INVALIDARG for an unknown handle.
    static HRESULT connectionStatus(HCONNECTION connection, DWORD* status);
    // Ends the request (the connection may be kept `cacheSeconds` for other
    // users) and logs it; E_INVALIDARG for an unknown handle.
    static HRESULT releaseConnection(HCONNECTION connection, LONG cacheSeconds);
};

}  // namespace plat::connmgr
