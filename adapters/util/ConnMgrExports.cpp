/*
 * Checks, brings up and ends the suite's connection through the Connection Manager. Connecting
 * first rewrites the registry entries, then looks up the destination, and puts its GUID into a
 * request that waitForConnect follows to its end. The caller keeps the connection handle from
 * connect to disconnect; a connect that fails after receiving a handle pointer leaves zero in it.
 * Status codes go out through a pointer that may be null.
 */
#include "core/connection/modules/ConnMgrExports.h"

#include <algorithm>
#include <string>

#include "adapters/util/ConnMgrEntries.h"
#include "adapters/util/ConnectionWait.h"
#include "adapters/util/QVRDestination.h"
#include "adapters/util/RasDeviceName.h"
#include "core/connection/ConnStatus.h"
#include "core/connection/tapi/TapiHelp.h"
#include "core/services/Log.h"
#include "platform/connmgr/ConnectionManager.h"
#include "platform/process/CurrentThread.h"

using namespace plat::connmgr;
using namespace qvrutil;

namespace {

constexpr DWORD kMaxLatencyMs = 15000;

void setStatus(int* status, DWORD value) {
    if (status)
        *status = int(value);
}

void lineCallbackFunc(DWORD, DWORD message, DWORD, DWORD param1, DWORD param2, DWORD param3) {
    GetLog()->LogPrintf(u"THREAD: %08lx msg %08lx p1 %08lx p2 %08lx p3 %08lx", unsigned(plat::currentThreadId()),
                        unsigned(message), unsigned(param1), unsigned(param2), unsigned(param3));
}

ConnectionRequest requestFor(const plat::Guid& destination) {
    ConnectionRequest request;
    // These flags tell the Connection Manager which optional fields of the request count; without
    // them the destination and the latency set below would be ignored.
    request.params = kParamDestination | kParamMaxLatency;
    request.flags = 0;
    request.priority = kPriorityUserInteractive;
    request.exclusive = FALSE;
    request.disabled = FALSE;
    request.destination = destination;
    request.maxLatencyMs = kMaxLatencyMs;
    return request;
}

// Requests the connection and waits for it, with a TAPI line application open
// meanwhile (it only reports the line devices to the log).
HRESULT establishAndWait(const ConnectionRequest& request, HCONNECTION* handle, const char16_t* initString) {
    // Being a local, the instance lasts until the function returns and so spans the whole wait. If
    // it cannot be started, that is logged and the connection is requested all the same.
    TapiHelp::TapiInstance tapi;
    DWORD devices = 0;
    LONG tapiResult = tapi.initialize(lineCallbackFunc, &devices);
    if (tapiResult == 0)
        GetLog()->LogPrintf(u"number of devices: %ld TID: %08lx", int(devices), unsigned(plat::currentThreadId()));
    else
        GetLog()->LogPrintf(u"cannot init tapi: %08lx", unsigned(tapiResult));
    HRESULT rc = ConnectionManager::establishConnection(&request, handle);
    // The wait needs the handle of an accepted request; a refusal goes back to the caller as it
    // came.
    if (rc == S_OK)
        rc = waitForConnect(*handle, initString);
    return rc;
}

}  // namespace

HRESULT PPC2002CreateConn() {
    WriteConnMgrEntries();
    return 0;
}

// Looks just for the destination and requests no connection, so TRUE means that dialling can be
// tried, not that the link is up.
BOOL PPC2002ValidateConnection(int* status, int) {
    DestinationInfo destination;
    if (FindQVRDestination(&destination) == S_OK) {
        setStatus(status, QVR_STATUS_DIAL);
        return TRUE;
    }
    setStatus(status, QVR_STATUS_NO_ENTRY);
    return FALSE;
}

BOOL PPC2002Connect(HCONNECTION* handle, int* status, const char16_t* initString, int) {
    LogScope scope(u"PPC2002Connect");
    // This has to precede the lookup below: each run makes new destination ids, and the request
    // must carry the current one.
    WriteConnMgrEntries();
    if (!handle) {
        setStatus(status, QVR_STATUS_FAILURE);
        return FALSE;
    }
    *handle = 0;
    DestinationInfo destination;
    if (FindQVRDestination(&destination) != S_OK) {
        setStatus(status, QVR_STATUS_NO_ENTRY);
        return FALSE;
    }
    HRESULT rc = establishAndWait(requestFor(destination.guid), handle, initString);
    GetLog()->LogPrintf(u"ConnMgrEstablishConnection returned: %08lx", unsigned(rc));
    // Success leaves `status` as it was; the failing paths are the ones that write it.
    if (rc == S_OK)
        return TRUE;
    // A request that did not come up is withdrawn, so it cannot come up later
    // behind a failure that was reported.
    if (*handle != 0) {
        ConnectionManager::releaseConnection(*handle, 0);
        *handle = 0;
    }
    setStatus(status, QVR_STATUS_FAILURE);
    return FALSE;
}

// The result is TRUE in each case, also for a null pointer, and the caller's handle variable keeps
// its value.
BOOL PPC2002Disconnect(HCONNECTION* handle) {
    if (handle)
        ConnectionManager::releaseConnection(*handle, 0);
    return TRUE;
}

HRESULT PPC2002GetRasDeviceName(char16_t* name, int) {
    DestinationInfo destination;
    // The lookup serves as a condition: without the destination no device name is given out, and
    // its error is returned before `name` is examined.
    HRESULT rc = FindQVRDestination(&destination);
    if (rc != S_OK)
        return rc;
    if (!name)
        return E_INVALIDARG;
    std::u16string text = RasDeviceNameFor(ReadLastDevId());
    std::copy(text.begin(), text.end(), name);
    // std::copy brings over the characters alone, so the terminator is added by hand.
    name[text.size()] = 0;
    return 0;
}
