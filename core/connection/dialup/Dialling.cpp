/*
 * Prepares the modem and dials the dedicated entry. DialQVR loads the entry from the phone book,
 * has sendInitString send any initialisation command to the modem's port, and only then starts the
 * dial. With a window the states are posted to it and DialProgressLoop can wait for the outcome;
 * without one the dial call itself does the waiting.
 */
#include "core/connection/dialup/Dialling.h"

#include "core/connection/ConnStatus.h"
#include "core/connection/link/PortLink.h"
#include "core/connection/tapi/TapiHelp.h"
#include "core/services/Log.h"
#include "core/services/LogMasking.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/ras/RasDialer.h"
#include "platform/ras/RasPhoneBook.h"
#include "platform/text/Format.h"
#include "platform/text/WideText.h"

using namespace plat::ras;

UINT RasStateText(DWORD state) {
    switch (state) {
    case RASCS_OpenPort: return 3;
    case RASCS_PortOpened: return 4;
    case RASCS_ConnectDevice: return 6;
    case RASCS_DeviceConnected: return 7;
    case RASCS_AllDevicesConnected: return 8;
    case RASCS_Authenticate: return 9;
    case RASCS_AuthNotify: return 10;
    case RASCS_AuthProject: return 18;
    case RASCS_AuthAck: return 19;
    case RASCS_Authenticated: return 20;
    case RASCS_Connected: return 21;
    case RASCS_Disconnected: return 22;
    // A state without a text of its own uses its number as the string id.
    default: return UINT(state);
    }
}

// Opens the modem's port, sends one command and closes the port again before returning, so that
// the dial can open it. The reply buffer needs room for replyLength + 1 characters and is filled
// on failure too, for example "Port:COM1:opened" followed by the modem's answer.
DWORD sendInitString(const std::u16string& deviceName, const std::u16string& command, char16_t* reply,
                     DWORD replyLength) {
    LogScope scope(u"sendInitString");
    std::u16string port = GetPort(0, deviceName.c_str());
    GetLog()->LogPrintf(u"initport:%s", port.c_str());
    PortHandle handle = kPortClosed;
    std::u16string text;
    DWORD error = PortInitialize(port, &handle);
    if (error != 0) {
        text = plat::formatWide(u"can't open port: %08lx", static_cast<unsigned long>(error));
    } else {
        text = u"opened";
        std::u16string cmd = command;
        // The prefix is added only when missing, in either case: "Z" becomes "ATZ", while "at&f"
        // stays as it is. The length test covers commands too short to hold a prefix.
        if (cmd.size() < 2 || plat::wideToLower(cmd.substr(0, 2)) != u"at")
            cmd = u"AT" + cmd;
        cmd += u"\r";
        GetLog()->LogPrintf(u"sending initstring: %s", maskPinDigits(cmd).c_str());
        error = PortWrite(handle, cmd.c_str());
        if (error != 0) {
            GetLog()->LogPrintf(u"error init:'%ld", static_cast<long>(error));
            text = plat::formatWide(u"err: %ld", static_cast<long>(error));
        } else {
            std::u16string answer;
            PortRead(handle, answer);
            GetLog()->LogPrintf(u"response:%s", maskPinDigits(answer).c_str());
            text += answer;
        }
        PortClose(&handle);
    }
    if (reply && replyLength > 0)
        plat::copyToField(reply, size_t(replyLength) + 1, u"Port:" + port + text);
    return error;
}

BOOL DialQVR(HRASCONN* connection, HWND window, DWORD* status, BOOL wait, const char16_t* initText, char16_t* reply,
             DWORD replyLength, BOOL showProgress, const TrayConnection& tray) {
    LogScope scope(u"DialQVR");
    RasDialParams params;
    if (RasPhoneBook::getEntryDialParams(kQVRConnectionEntry, &params) != 0) {
        *status = QVR_STATUS_NO_ENTRY;
        return FALSE;
    }
    RasEntry entry;
    if (RasPhoneBook::getEntryProperties(kQVRConnectionEntry, &entry) != 0)
        return FALSE;
    std::u16string command = initText ? initText : u"";
    // A null or empty initText falls back to the stored string, which is cut to 256 characters; a
    // command from the caller is not cut.
    if (command.empty()) {
        getLongInitString(command);
        if (command.size() > 256)
            command.resize(256);
        if (command.empty())
            GetLog()->LogPrintf(u"No initstring");
        else
            GetLog()->LogPrintf(u"long initstring: %s", command.c_str());
    }
    if (!command.empty()) {
        GetLog()->LogPrintf(u"sending initstring: %s", maskPinDigits(command).c_str());
        if (sendInitString(entry.deviceName, command, reply, replyLength) != 0) {
            GetLog()->LogPrintf(u"sendInitString failed");
            return FALSE;
        }
    }
    TapiHelp::SetDialLocation();
    HRASCONN handle = 0;
    DWORD rc = RasDialer::dial(params, window ? MakeDialNotifier(window) : RasNotifier(), &handle);
    if (rc != 0) {
        // A failed dial can still hand back a connection handle, which has to be hung up to free
        // the port.
        if (handle != 0)
            RasDialer::hangUp(handle);
        *connection = 0;
        *status = QVR_STATUS_DIAL_FAILED;
        return FALSE;
    }
    *connection = handle;
    // Without a notifier the dial call returns only when the dial is over, so success here already
    // means connected.
    if (!window) {
        *status = QVR_STATUS_CONNECTED;
        return TRUE;
    }
    RasConnStatus connStatus;
    const bool started = RasDialer::getConnectStatus(handle, &connStatus) == 0;
    // A watched dial ends in the loop also when the dialler has already
    // failed: its end was posted to the window, so the outcome does not
    // depend on how far the dialler got before this look at it.
    if (started && (wait || connStatus.error == 0)) {
        *status = QVR_STATUS_DIALLING;
        // The caller keeps the live handle and follows the states posted to its window.
        if (!wait)
            return TRUE;
        if (DialProgressLoop(window, handle, 0, 0, status, showProgress, tray))
            return TRUE;
        // The loop has already put the reason in *status, so it is left alone here.
        RasDialer::hangUp(handle);
        *connection = 0;
        return FALSE;
    }
    *status = QVR_STATUS_DIAL_FAILED;
    RasDialer::hangUp(handle);
    *connection = 0;
    return FALSE;
}
