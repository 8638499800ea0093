#pragma once
// The device's Connection Manager: it owns the dial-up connections and picks
// the one that serves a destination network.
//
// Destinations are the built-in networks ("The Internet", "Work") and every
// key under HKLM\Software\Microsoft\ConnMgr\Destinations whose DestId value
// holds a GUID text (the key name is the description). A request for a
// destination gets a handle valid in every process of the device.
//
// A destination served by a dial-up connection (a key under kDialUpConnectionsKey
// whose DestId names it, not disabled by Enabled 0, with a phone-book entry of
// the key's name) is reached by dialling that entry through the dialer, from
// the requesting process, as the device does: the request reports waiting
// while the dial runs (the dialer's terminal window included), connected once
// the line is up, failed when the dial fails and disconnected once the line is
// gone; the connection is listed with the dialer's, and releasing the request
// hangs it up. A request for any other destination (a network the device
// reaches without dialling) follows the script of ConnectionManagerScript
// (waiting, then connected, unless a test says otherwise); one scripted with a
// terminal opens the terminal window ("TermWnd" holding the "TermCtrl"
// control) on the thread that first sees it waiting. Results are COM-style.

#include <optional>

#include "platform/Error.h"
#include "platform/connmgr/ApiReadyEvent.h"
#include "platform/connmgr/ConnMgrTypes.h"

namespace plat::connmgr {

inline constexpr char16_t kDestinationsKey[] = u"Software\\Microsoft\\ConnMgr\\Destinations";
// The connections of the dial-up (RAS) provider, one key per phone-book entry.
inline constexpr char16_t kDialUpConnectionsKey[] =
    u"Software\\Microsoft\\ConnMgr\\Providers\\{7C4B7A38-5FF7-4bc1-80F6-5DA7870BB1AA}\\Connections";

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
    // Any process may ask.
    static HRESULT connectionStatus(HCONNECTION connection, DWORD* status);
    // Ends the request (the connection may be kept `cacheSeconds` for other
    // users; a dialled one is hung up) and logs it; E_INVALIDARG for an
    // unknown handle. Any process may release any request.
    static HRESULT releaseConnection(HCONNECTION connection, LONG cacheSeconds);
};

}  // namespace plat::connmgr
