/*
 * Decides whether a connection is up or can be dialled, brings it up and takes it down.
 * QVRConnect2 is the full path: it validates, optionally detects the phone and builds the entry,
 * then hands over to QVRConnectImpl, which uses the Connection Manager on Pocket PC 2002 and 2003
 * and DialQVR elsewhere. QVRValidate2 is the common test behind these steps and looks at RAS
 * connections first, then the reachability check, then the phone book entry. The process-wide
 * state in ApiState keeps the check and the proxy probe from being repeated needlessly.
 */
#include "core/connection/ConnectionApi.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "core/connection/ConnStatus.h"
#include "core/connection/ProxyProbe.h"
#include "core/connection/dialogs/LinkDialogs.h"
#include "core/connection/dialup/DialUpEntry.h"
#include "core/connection/dialup/Dialling.h"
#include "core/connection/dialup/TerminalCover.h"
#include "core/connection/link/PhoneDetection.h"
#include "core/connection/link/SimCheck.h"
#include "core/connection/modules/UtilModule.h"
#include "core/connection/tapi/DeviceConfig.h"
#include "core/connection/tapi/TapiModems.h"
#include "core/services/DeviceType.h"
#include "core/services/Log.h"
#include "platform/http/HttpRequest.h"
#include "platform/ras/RasConnectionTable.h"
#include "platform/ras/RasDialer.h"
#include "platform/ras/RasPhoneBook.h"
#include "platform/registry/RegistryKey.h"

using namespace plat::ras;

namespace {

constexpr char16_t kDefaultReachCheckHost[] = u"www.velmora.example";
constexpr uint32_t kReachCheckTimeoutMs = 10000;

// The mutex guards every member except connectInProgress, which is atomic because QVRValidate2
// reads it before taking any lock.
struct ApiState {
    std::atomic<bool> connectInProgress{false};
    std::mutex mutex;
    bool reachChecked = false;
    bool reachCached = false;
    DWORD reachStatus = QVR_STATUS_NONE;
    bool probeRan = false;
    DetectPhoneFunction detect = nullptr;
};

// The function-local static is built on first use, so it does not depend on the order in which
// globals are initialised.
ApiState& api() {
    static ApiState s;
    return s;
}

// While one of these is alive, QVRValidate2 returns FALSE at once. The destructor lowers the flag
// on every way out of the scope. It is a flag and not a count, so scopes must not be nested: the
// inner one would lower it for the outer.
struct InConnect {
    InConnect() { api().connectInProgress = true; }
    ~InConnect() { api().connectInProgress = false; }
};

uint16_t reachCheckPort() {
    if (auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection")) {
        // Port 0 and values above 65535 are refused before the cast, which would otherwise wrap
        // them: 65616 would become 80.
        if (auto port = key->getDword(u"ReachCheckPort"); port && *port > 0 && *port < 65536)
            return uint16_t(*port);
    }
    return 80;
}

// The phone book is asked for the entry's dial parameters just to learn whether the entry exists;
// the parameters themselves are dropped.
bool hasQVRConnectionEntry() {
    RasDialParams params;
    return RasPhoneBook::getEntryDialParams(kQVRConnectionEntry, &params) == 0;
}

// The flag is set before the probe starts, and the lock is released before it runs. A second
// caller therefore returns at once, possibly while the first probe is still running, instead of
// waiting on the network.
void runProxyProbeOnce() {
    {
        std::lock_guard<std::mutex> lock(api().mutex);
        if (api().probeRan)
            return;
        api().probeRan = true;
    }
    putNetworkCompatibleServerHostPort();
}

// Runs the probe again whatever the flag says, because a newly made connection may need another
// proxy. Setting the flag afterwards lets a later runProxyProbeOnce skip its own run.
void runProxyProbe() {
    putNetworkCompatibleServerHostPort();
    std::lock_guard<std::mutex> lock(api().mutex);
    api().probeRan = true;
}

bool isPocketPC2002Family() {
    DWORD ppc = QVRGetPPCType();
    return ppc == kPPC2002 || ppc == kPPC2003;
}

// The card modem's SIM is brought into the ready state before dialling; a
// PIN the user entered on the way is saved. False with 5014 when it fails.
bool checkCardModemPin(DWORD* status) {
    std::u16string pinCommand;
    getSimPinString(pinCommand);
    BOOL changed = FALSE;
    std::u16string newPin;
    BOOL ok;
    {
        // The scope covers the PIN prompts only, so QVRValidate2 answers FALSE while they are open
        // and works again before the dialling begins.
        InConnect guard;
        DialogLinkPrompts prompts;
        ok = validatePin(pinCommand, &changed, &newPin, prompts);
    }
    GetLog()->LogPrintf(u"afterValidatePin: %d %d", int(ok), int(changed));
    if (!ok) {
        GetLog()->LogPrintf(u"validatePIN returned FALSE");
        *status = QVR_STATUS_FAILURE;
        return false;
    }
    if (changed)
        setSimPinString(PinFragment(newPin));
    return true;
}

// With a saved PIN command and the plug-and-play modem selected, the command
// goes into the Unimodem initialisation for this connect.
void insertPinCommand(const CURRENT_SELECTION& selection, std::u16string* insertedValue) {
    std::u16string pinCommand;
    getSimPinString(pinCommand);
    if (pinCommand.empty() || DWORD(selection.CONN_TYPEId) != TapiHelp::kPnPModemCode)
        return;
    GetLog()->LogPrintf(u"have pnp modem");
    GetLog()->LogPrintf(u"Selected modem is plug and play");
    setUniModem(u"at" + pinCommand + u"<cr>", insertedValue);
    GetLog()->LogPrintf(u"init: %s %d", insertedValue->c_str(), int(insertedValue->size()));
}

void removePinCommand(const std::u16string& insertedValue) {
    if (insertedValue.empty())
        return;
    GetLog()->LogPrintf(u"cleaning pin");
    unsetUniModem(insertedValue);
}

// The card modem with a PIN-locked SIM on GSM: its terminal window is covered.
bool needsTerminalCover(const CURRENT_SELECTION& selection) {
    DWORD simLocked = 0;
    bool rtm = isRTMModem(&simLocked) != FALSE;
    // NormalizeProtocolId takes a pointer, so it gets a copy and the caller's selection stays as
    // it is.
    LONG protocolId = selection.PROTOCOLId;
    return rtm && simLocked && NormalizeProtocolId(&protocolId) == 1;
}

// Pocket PC 2002 and 2003: the Connection Manager brings the connection up
// through QVRUtil; its request is kept where every process can release it.
BOOL connectThroughConnMgr(const CURRENT_SELECTION& selection, HRASCONN* connection, DWORD* status,
                           const char16_t* initText) {
    // The checks that can fail come first: SIM, utility library, dial location. Each returns
    // before the PIN command is inserted or the cover is started, so those early exits have
    // nothing to undo.
    DWORD simLocked = 0;
    if (isRTMModem(&simLocked) && !checkCardModemPin(status))
        return FALSE;
    if (initText)
        GetLog()->LogPrintf(u"initstring:%s", initText);
    else
        GetLog()->LogPrintf(u"no initstring");
    PPC2002Entries util;
    if (!BindUtilFunctions(&util)) {
        *status = QVR_STATUS_NO_UTIL;
        return FALSE;
    }
    if (!TapiHelp::SetDialLocation()) {
        *status = QVR_STATUS_FAILURE;
        return FALSE;
    }
    GetLog()->LogPrintf(u"connecting");
    std::u16string insertedValue;
    insertPinCommand(selection, &insertedValue);
    bool cover = needsTerminalCover(selection);
    if (cover)
        StartTerminalCover();
    std::u16string longInit;
    getLongInitString(longInit);
    LONG deviceId = -1;
    LONG connType = selection.CONN_TYPEId;
    // A connection type without a TAPI device goes on with -1 as the device id instead of ending
    // the connect.
    if (!tapiIDFromConNTypeID(&deviceId, &connType))
        deviceId = -1;
    GetLog()->LogPrintf(u"deviceID: %ld", long(deviceId));
    std::u16string command;
    // The command comes from the stored long initialisation string; the initText argument is only
    // logged on this path. With no stored string the connect call gets a null command.
    if (!longInit.empty()) {
        GetLog()->LogPrintf(u"Connect using term");
        command = u"at" + longInit + u"\r";
    }
    // A request still held from an earlier connect would be lost when the new
    // handle replaces it, and could never be released again.
    plat::connmgr::HCONNECTION handle = GetSharedConnMgrHandle();
    if (handle != 0) {
        GetLog()->LogPrintf(u"releasing earlier request: %08lx", unsigned(handle));
        util.disconnect(&handle);
    }
    int cmStatus = int(*status);
    BOOL result = util.connect(&handle, &cmStatus, command.empty() ? nullptr : command.c_str(), int(deviceId));
    *status = DWORD(cmStatus);
    GetLog()->LogPrintf(u"Connection DONE");
    // The handle is shared before the result is looked at, so whatever the connect call left in it
    // can still be released by QVRDisconnect.
    SetSharedConnMgrHandle(handle);
    // The cover and the inserted PIN command are undone before the result is tested, so a failed
    // connect does not leave them behind.
    if (cover)
        DestroyCover();
    removePinCommand(insertedValue);
    GetLog()->LogPrintf(u"after connecting: %d", int(result));
    if (!result)
        return FALSE;
    // The Connection Manager's word is not enough: a connection that is not
    // listed as up was never dialled, and is not reported as made.
    DWORD upStatus = QVR_STATUS_NONE;
    // TRUE alone does not prove a connection, because QVRValidate2 also returns TRUE with
    // QVR_STATUS_DIAL. On failure the new request is released and the shared handle is set to 0,
    // so no later call releases it again.
    if (!QVRValidate2(&upStatus, connection) || upStatus != QVR_STATUS_UP) {
        GetLog()->LogPrintf(u"no connection up after connecting: %d", int(upStatus));
        plat::connmgr::HCONNECTION made = GetSharedConnMgrHandle();
        if (made != 0) {
            util.disconnect(&made);
            SetSharedConnMgrHandle(0);
        }
        *status = QVR_STATUS_FAILURE;
        return FALSE;
    }
    *status = upStatus;
    return TRUE;
}

}  // namespace

// Passing the functions as a value lets the dialling code check and end the connection without
// calling this API by name.
TrayConnection ConnectionApiForTray() { return TrayConnection{QVRValidate2, QVRDisconnect}; }

// The registry is read on each call, so a changed host is seen the next time it is asked for. A
// missing or empty value falls back to the default.
std::u16string ReachCheckHost() {
    if (auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection")) {
        if (auto host = key->getString(u"ReachCheckHost", 512); host && !host->empty())
            return *host;
    }
    return kDefaultReachCheckHost;
}

void SetPhoneDetection(DetectPhoneFunction detect) {
    std::lock_guard<std::mutex> lock(api().mutex);
    api().detect = detect;
}

// An installed phone detection function and the connect-in-progress flag are left alone. The next
// QVRValidate2 that finds no RAS connection will send the reachability request again.
void ResetConnectionApiState() {
    std::lock_guard<std::mutex> lock(api().mutex);
    api().reachChecked = false;
    api().reachCached = false;
    api().reachStatus = QVR_STATUS_NONE;
    api().probeRan = false;
}

// A buffer of one is enough because only the count is wanted, and the count is used even when the
// enumeration reports that the buffer is too small.
DWORD GetActiveConnectionCount() {
    RasConnection one[1];
    DWORD count = 0;
    DWORD rc = RasDialer::enumConnections(one, 1, &count);
    GetLog()->LogPrintf(u"RASEnum r:%ld c:%ld", static_cast<long>(rc), static_cast<long>(count));
    return count;
}

// Index 0 of a single connection is answered by the first call. With three connections and index
// 2, the first call reports a buffer too small and a count of 3, the second fills three records,
// and the third one is returned. An index past the end gives FALSE, which callers use to end their
// loop.
BOOL GetActiveConnection(std::u16string* entryName, DWORD index, DWORD* status, HRASCONN* connection) {
    RasConnection one[1];
    DWORD count = 0;
    DWORD rc = RasDialer::enumConnections(one, 1, &count);
    if (rc == 0 && count >= 1 && index == 0) {
        *entryName = one[0].entryName;
        *connection = one[0].handle;
        *status = QVR_STATUS_NONE;
        return TRUE;
    }
    if (rc == RAS_ERROR_BUFFER_TOO_SMALL) {
        std::vector<RasConnection> all(count);
        DWORD again = 0;
        // The list can change between the two calls, so the index is checked against both the new
        // count and the size of the buffer.
        if (RasDialer::enumConnections(all.data(), count, &again) == 0 && index < again && index < count) {
            *entryName = all[index].entryName;
            *connection = all[index].handle;
            *status = QVR_STATUS_NONE;
            return TRUE;
        }
    }
    *status = QVR_STATUS_FAILURE;
    return FALSE;
}

// TRUE means either up or ready to dial, so callers must look at the status as well. Both pointers
// may be null. The handle is written only when RAS lists a connection, and nothing is written
// while an InConnect scope is active.
BOOL QVRValidate2(DWORD* status, HRASCONN* connection) {
    if (api().connectInProgress) {
        GetLog()->LogPrintf(u"inConnectHack");
        return FALSE;
    }
    LogScope scope(u"QVRValidate2");
    DWORD count = GetActiveConnectionCount();
    GetLog()->LogPrintf(u"ras name: %s connCount:%ld", kQVRConnectionEntry, static_cast<long>(count));
    if (count > 0) {
        HRASCONN last = 0;
        // The loop has no upper bound of its own and ends when GetActiveConnection runs out of
        // entries. The suite's entry wins; if no entry has that name, the last one listed is
        // handed back, so any RAS connection counts as up.
        for (DWORD i = 0;; ++i) {
            std::u16string name;
            DWORD s = 0;
            HRASCONN handle = 0;
            if (!GetActiveConnection(&name, i, &s, &handle)) {
                GetLog()->LogPrintf(u"GetActiveConn false: %ld", static_cast<long>(s));
                break;
            }
            last = handle;
            if (name == kQVRConnectionEntry) {
                GetLog()->LogPrintf(u"QVR Connection running");
                last = handle;
                break;
            }
        }
        if (status)
            *status = QVR_STATUS_UP;
        if (connection)
            *connection = last;
        return TRUE;
    }
    {
        std::unique_lock<std::mutex> lock(api().mutex);
        if (!api().reachChecked) {
            // The flag is set before the lock is released, so just one thread sends the request
            // and the others do not wait up to ten seconds for it. Until it has succeeded they
            // carry on to the entry check. A failure is remembered too, and is not retried before
            // ResetConnectionApiState.
            api().reachChecked = true;
            lock.unlock();
            DWORD rc = plat::HttpRequest::get(u"Example", ReachCheckHost(), reachCheckPort(), u"de/page.asp",
                                              kReachCheckTimeoutMs);
            lock.lock();
            if (rc == 0) {
                api().reachCached = true;
                api().reachStatus = QVR_STATUS_UP;
            }
        }
        if (api().reachCached) {
            GetLog()->LogPrintf(u"***** bWLANRet TRUE ****");
            if (status)
                *status = api().reachStatus;
            return TRUE;
        }
    }
    if (hasQVRConnectionEntry()) {
        GetLog()->LogPrintf(u"telling caller to connect");
        if (status)
            *status = QVR_STATUS_DIAL;
        return TRUE;
    }
    GetLog()->LogPrintf(u"NO QVRConn");
    if (status)
        *status = QVR_STATUS_NO_ENTRY;
    return FALSE;
}

// The status must not be null here, unlike in QVRValidate2, because it is also read as input. If
// the utility library can be bound, the return value comes from QVRValidate2.
BOOL QVRValidate(DWORD* status) {
    if (isPocketPC2002Family()) {
        GetLog()->LogPrintf(u"PPC2002 / PPC2003");
        PPC2002Entries util;
        if (!BindUtilFunctions(&util)) {
            *status = QVR_STATUS_NO_UTIL;
            return FALSE;
        }
        int cmStatus = int(*status);
        BOOL flag = util.validateConnection(&cmStatus, 0);
        GetLog()->LogPrintf(u"flag %d status=%d", int(flag), cmStatus);
        if (!flag)
            *status = DWORD(cmStatus);
    }
    return QVRValidate2(status, nullptr);
}

BOOL QVRConnectImpl(HRASCONN* connection, HWND window, DWORD* status, BOOL wait, const char16_t* initText,
                    char16_t* reply, DWORD replyLength, BOOL validate, BOOL showProgress) {
    GetLog()->LogPrintf(u"QVRConnectImpl validate: %d", int(validate));
    // Starting from QVR_STATUS_DIAL lets a call without validation pass both status tests below
    // and go straight to dialling.
    DWORD s = QVR_STATUS_DIAL;
    if (validate && !QVRValidate(&s)) {
        *status = s;
        return FALSE;
    }
    if (s == QVR_STATUS_UP) {
        *status = QVR_STATUS_UP;
        return TRUE;
    }
    if (s != QVR_STATUS_DIAL) {
        *status = QVR_STATUS_FAILURE;
        return FALSE;
    }
    CURRENT_SELECTION selection{};
    ReadCurrentSelection(&selection);
    if (isPocketPC2002Family()) {
        GetLog()->LogPrintf(u"PPC2002 / PPC2003 doing connect");
        return connectThroughConnMgr(selection, connection, status, initText);
    }
    GetLog()->LogPrintf(u"2000 connect");
    DWORD simLocked = 0;
    bool rtm = isRTMModem(&simLocked) != FALSE;
    std::u16string insertedValue;
    if (rtm) {
        if (!checkCardModemPin(status))
            return FALSE;
        insertPinCommand(selection, &insertedValue);
    }
    bool cover = needsTerminalCover(selection);
    if (cover)
        StartTerminalCover();
    BOOL result =
        DialQVR(connection, window, status, wait, initText, reply, replyLength, showProgress, ConnectionApiForTray());
    if (cover)
        DestroyCover();
    // This runs after success and failure alike; it does nothing when no PIN command was inserted.
    removePinCommand(insertedValue);
    return result;
}

// A connection that is already up ends the call with at most one probe per process. Otherwise it
// goes on to detection, if selected, and then to the connect. A failed validation is final unless
// an active override exists for the selected ISP and protocol.
BOOL QVRConnect2(HRASCONN* connection, HWND window, DWORD* status, const char16_t* initText, BOOL showProgress) {
    LogScope scope(u"QVRConnect2");
    DWORD dummy = 0;
    if (!status)
        status = &dummy;
    CURRENT_SELECTION selection{};
    ReadCurrentSelection(&selection);
    DWORD s = 0;
    bool forceConnected = false;
    if (QVRValidate(&s)) {
        if (s == QVR_STATUS_UP) {
            *status = QVR_STATUS_UP;
            runProxyProbeOnce();
            return TRUE;
        }
    } else {
        GetLog()->LogPrintf(u"QVRValidate failed: status=%d", int(s));
        *status = s;
        if (!FindActiveOverride(DWORD(selection.ISPId), selection.PROTOCOLId))
            return FALSE;
        forceConnected = true;
    }
    if (selection.AUTODETECT) {
        DetectPhoneFunction detect = nullptr;
        {
            // The pointer is copied under the lock and called after it is released, so detection
            // can take its time without blocking other users of the state.
            std::lock_guard<std::mutex> lock(api().mutex);
            detect = api().detect;
        }
        if (!detect)
            detect = DetectPhone;
        BOOL detected = FALSE;
        {
            InConnect guard;
            DWORD detectStatus = 0;
            BOOL newNetwork = FALSE;
            detected = detect(&selection, &detectStatus, 0, &newNetwork);
        }
        if (!detected) {
            *status = QVR_STATUS_SHOWN;
            return FALSE;
        }
        // AddConnection is not handed the selection, so the detected values are stored before it
        // is called.
        WriteCurrentSelection(&selection);
        DWORD addStatus = 0;
        if (!AddConnection(&addStatus, window)) {
            if (addStatus != QVR_STATUS_USER_CANCEL)
                *status = addStatus;
            return FALSE;
        }
    }
    BOOL ok;
    // The override is looked up again because detection may have changed the ISP or protocol. With
    // an override, validation is skipped: it could refuse the connect that the override is meant
    // to allow.
    if (FindActiveOverride(DWORD(selection.ISPId), selection.PROTOCOLId)) {
        ok = QVRConnectImpl(connection, window, status, TRUE, initText, nullptr, 0, FALSE, showProgress);
    } else {
        ok = QVRConnectImpl(connection, window, status, TRUE, initText, nullptr, 0, TRUE, showProgress);
        if (ok)
            *status = QVR_STATUS_CONNECTED;
    }
    if (!ok) {
        GetLog()->LogPrintf(u"connectImpl returned false");
        return FALSE;
    }
    runProxyProbe();
    GetLog()->LogPrintf(u"after QVRConnect2 ret = %d", int(ok));
    if (forceConnected) {
        *status = QVR_STATUS_CONNECTED;
        GetLog()->LogPrintf(u"status=%d", int(*status));
    }
    return TRUE;
}

BOOL QVRConnect(HRASCONN* connection, HWND window, DWORD* status, const char16_t* initText, char16_t* reply,
                DWORD replyLength, DWORD validate, DWORD showProgress) {
    // Only the exact value 1 switches validation or progress on; 2, for example, counts as off.
    return QVRConnectImpl(connection, window, status, TRUE, initText, reply, replyLength, validate == 1,
                          showProgress == 1);
}

BOOL QVRDisconnect(HRASCONN connection, DWORD* status) {
    DWORD dummy = 0;
    if (!status)
        status = &dummy;
    // The invalid-handle code is the starting value, so a handle that is unknown or not the
    // suite's own returns FALSE without a hang-up.
    DWORD rc = RAS_ERROR_INVALID_HANDLE;
    if (!RasConnectionTable::find(connection)) {
        *status = QVR_STATUS_BAD_HANDLE;
    } else if (!IsOwnConnection(connection)) {
        // Only the suite's own connection is ever hung up.
        GetLog()->LogPrintf(u"not the suite's connection: left up");
        *status = QVR_STATUS_FAILURE;
    } else {
        rc = RasDialer::hangUp(connection);
        if (rc == 0)
            *status = QVR_STATUS_DISCONNECTED;
        else if (rc == RAS_ERROR_INVALID_HANDLE)
            *status = QVR_STATUS_BAD_HANDLE;
        else
            *status = QVR_STATUS_FAILURE;
    }
    // The Connection Manager request is released whatever the hang-up gave. The return value still
    // rests on the hang-up alone, while a missing utility library replaces the status.
    if (isPocketPC2002Family()) {
        GetLog()->LogPrintf(u"PPC2002 / PPC2003");
        PPC2002Entries util;
        if (BindUtilFunctions(&util)) {
            // The request is the suite's own, whichever process made it.
            plat::connmgr::HCONNECTION shared = GetSharedConnMgrHandle();
            if (shared != 0) {
                util.disconnect(&shared);
                SetSharedConnMgrHandle(0);
            }
        } else {
            *status = QVR_STATUS_NO_UTIL;
        }
    }
    return rc == 0 ? TRUE : FALSE;
}
