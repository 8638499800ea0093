/*
 * Carries AT commands over serial ports and works out from the registry which port a connection
 * device uses. GetPort yields a port name, PortInitialize opens and configures it and files it in
 * a process-wide table, and the handle it returns is what PortWrite, PortRead and PortClose look
 * up. Both sendAT forms share one helper that writes, reads a single reply and judges it; they
 * differ only in whether a failure is shown. The port must be initialized before a command is
 * sent, because an unknown handle ends in kErrInvalidHandle.
 */
#include "core/connection/link/PortLink.h"

#include <map>
#include <memory>
#include <mutex>

#include "core/connection/link/AtReply.h"
#include "core/connection/link/LinkPrompts.h"
#include "core/connection/tapi/TapiModems.h"
#include "core/services/Language.h"
#include "core/services/Log.h"
#include "core/services/LogMasking.h"
#include "platform/Error.h"
#include "platform/clock/DeviceClock.h"
#include "platform/registry/RegistryKey.h"
#include "platform/serial/SerialPort.h"
#include "platform/text/Format.h"
#include "platform/text/WideText.h"

namespace {

// Maps handles to open ports. The mutex guards the map and the counter, not the I/O, so a read
// that waits for seconds does not hold up other handles. find hands out a shared_ptr, which keeps
// the port object alive for a call in progress even if another thread removes the handle
// meanwhile.
class OpenPorts {
public:
    PortHandle add(plat::SerialPort port) {
        std::lock_guard<std::mutex> lock(mutex_);
        PortHandle handle = next_++;
        ports_[handle] = std::make_shared<plat::SerialPort>(std::move(port));
        return handle;
    }
    std::shared_ptr<plat::SerialPort> find(PortHandle handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = ports_.find(handle);
        return it == ports_.end() ? nullptr : it->second;
    }
    bool remove(PortHandle handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        return ports_.erase(handle) != 0;
    }

private:
    std::mutex mutex_;
    // Counts upwards and is not wound back by remove, so a stale handle finds nothing rather than
    // a port opened later.
    PortHandle next_ = 0x100;
    std::map<PortHandle, std::shared_ptr<plat::SerialPort>> ports_;
};

OpenPorts& openPorts() {
    static OpenPorts ports;
    return ports;
}

constexpr UINT IDS_PORT_ERROR = 53;  // "Port Error: %08lx"

}  // namespace

// *handle stays kPortClosed until the last step has succeeded; on an early return nothing has
// entered the table and the caller has nothing to close.
DWORD PortInitialize(std::u16string_view portName, PortHandle* handle) {
    if (!handle)
        return plat::kErrInvalidParameter;
    *handle = kPortClosed;
    DWORD error = 0;
    std::optional<plat::SerialPort> port = plat::SerialPort::open(portName, &error);
    // A failed open without an error code still has to return non-zero, since 0 means success to
    // the caller.
    if (!port)
        return error ? error : plat::kErrFileNotFound;
    // The current settings are read first so that fields not assigned below keep the device's
    // values.
    plat::SerialSettings settings;
    if ((error = port->settings(&settings)) != 0)
        return error;
    settings.baudRate = 115200;
    settings.byteSize = 8;
    settings.parity = 0;
    settings.stopBits = 0;
    settings.outxCtsFlow = false;
    settings.outxDsrFlow = false;
    settings.inOutXonXoff = false;
    if ((error = port->configure(settings)) != 0)
        return error;
    // As with Win32 COMMTIMEOUTS, this combination of read values makes a read return at once with
    // whatever has arrived, which leaves the waiting to ReadPortReply. Writes get 10 ms per byte
    // plus 1000 ms, so a 12-byte command may take 1120 ms.
    plat::SerialTimeouts timeouts;
    timeouts.readIntervalTimeout = 0xFFFFFFFF;
    timeouts.readTotalMultiplier = 0;
    timeouts.readTotalConstant = 0;
    timeouts.writeTotalMultiplier = 10;
    timeouts.writeTotalConstant = 1000;
    if ((error = port->setTimeouts(timeouts)) != 0)
        return error;
    for (plat::SerialEscape f : {plat::SerialEscape::SetDtr, plat::SerialEscape::SetRts, plat::SerialEscape::SetIr}) {
        if ((error = port->escape(f)) != 0)
            return error;
    }
    *handle = openPorts().add(std::move(*port));
    return 0;
}

// The handle is checked before the command, so a closed port is reported even for a null or empty
// command; on an open port those count as success with nothing sent.
DWORD PortWrite(PortHandle handle, const char16_t* command) {
    std::shared_ptr<plat::SerialPort> port = openPorts().find(handle);
    if (!port)
        return plat::kErrInvalidHandle;
    if (!command)
        return 0;
    std::string bytes = plat::wideToAnsi(command);
    if (bytes.empty())
        return 0;
    return port->write(bytes.data(), bytes.size());
}

// Takes one byte at a time so that it can stop right at the end of the reply and leave later bytes
// in the port. *length is the capacity on entry; with an unknown handle or zero capacity it comes
// back as 0.
void ReadPortReply(PortHandle handle, char* buffer, size_t* length, DWORD idleLimitMs) {
    size_t capacity = *length;
    *length = 0;
    std::shared_ptr<plat::SerialPort> port = openPorts().find(handle);
    if (!port || capacity == 0)
        return;
    size_t received = 0;
    uint64_t last = plat::DeviceClock::nowMs();
    for (;;) {
        DWORD error = 0;
        size_t n = port->read(buffer + received, 1, &error);
        if (n == 1) {
            ++received;
            // Each byte restarts the idle clock, so the limit bounds the silence between bytes and
            // not the whole reply.
            last = plat::DeviceClock::nowMs();
            if (received >= capacity)
                break;
            if (RawReplyComplete(std::string_view(buffer, received)))
                break;
            continue;
        }
        if (error != 0)
            break;  // the other side has gone: nothing more will come
        // Checked before each wait, so a silent port is given up at most about one 250 ms wait
        // after the limit.
        if (plat::DeviceClock::nowMs() - last > idleLimitMs)
            break;
        port->waitReadable(250);
    }
    *length = received;
}

// Appends to reply and returns 0 even when nothing arrived, so callers must judge the text. One
// call takes at most kReplyBufferBytes.
DWORD PortRead(PortHandle handle, std::u16string& reply) {
    char buffer[kReplyBufferBytes];
    size_t length = sizeof buffer;
    ReadPortReply(handle, buffer, &length, kReplyIdleLimitMs);
    reply += ReplyTextFromBytes(std::string_view(buffer, length));
    return 0;
}

BOOL PortClose(PortHandle* handle) {
    if (!handle || *handle == kPortClosed)
        return FALSE;
    std::shared_ptr<plat::SerialPort> port = openPorts().find(*handle);
    if (!port)
        return FALSE;
    // Undoes the SetIr of PortInitialize; its result is ignored so that the close goes ahead
    // regardless.
    port->escape(plat::SerialEscape::ClrIr);
    port->close();
    openPorts().remove(*handle);
    *handle = kPortClosed;
    return TRUE;
}

namespace {

// What went wrong in a sendAT, for its caller to show.
struct SendFailure {
    DWORD writeError = 0;  // 0: the reply lacked OK
};

LONG sendAndJudge(PortHandle handle, const char16_t* command, std::u16string& reply, BOOL checkOK,
                  SendFailure* failure) {
    LogScope scope(u"sendAT");
    std::u16string cmd = command ? command : u"";
    GetLog()->LogPrintf(u"REQ: %s", maskPinDigits(cmd).c_str());
    DWORD error = PortWrite(handle, cmd.c_str());
    GetLog()->LogPrintf(u"portwrite: %08lx", static_cast<unsigned long>(error));
    // Cleared before the error return so no earlier reply survives a failed write, and because
    // PortRead appends.
    reply.clear();
    if (error != 0) {
        failure->writeError = error;
        return LONG(error);
    }
    PortRead(handle, reply);
    GetLog()->LogPrintf(u"portread: %s", maskPinDigits(reply).c_str());
    // Lines the phone sent on its own are no part of the reply.
    reply = WithoutUnsolicitedLines(reply, cmd);
    // Without checkOK even an empty reply is a success, so the caller has to inspect reply itself.
    if (!checkOK)
        return 0;
    if (ReplyHasOK(reply))
        return 0;
    return -1;
}

}  // namespace

LONG sendAT(PortHandle handle, const char16_t* command, std::u16string& reply, BOOL checkOK) {
    SendFailure failure;
    return sendAndJudge(handle, command, reply, checkOK, &failure);
}

LONG sendAT(PortHandle handle, const char16_t* command, std::u16string& reply, UINT errId, BOOL checkOK,
            LinkPrompts& prompts) {
    SendFailure failure;
    LONG rc = sendAndJudge(handle, command, reply, checkOK, &failure);
    if (rc == 0)
        return 0;
    // Stays empty when the write worked but OK was missing; the prompt then carries errId alone.
    std::u16string details;
    if (failure.writeError != 0)
        details =
            plat::formatWide(LoadLocalString(IDS_PORT_ERROR).c_str(), static_cast<unsigned long>(failure.writeError));
    prompts.error(errId, details);
    return rc;
}

namespace {

std::u16string regString(const plat::RegistryKey& key, std::u16string_view name, size_t maxBytes) {
    return key.getString(name, maxBytes).value_or(u"");
}

}  // namespace

// Tries three sources in order: the plug-and-play modem, the ExtModems keys, then the paired
// Bluetooth phone. A given device name takes precedence over connTypeId.
std::u16string GetPort(DWORD connTypeId, const char16_t* deviceName) {
    LogScope scope(u"GetPort");
    if (connTypeId == 9999)
        return {};
    std::u16string device = deviceName ? deviceName : u"";
    std::u16string pnpName, pnpPort;
    DWORD pnpId = 0;
    if (TapiHelp::Modems::hasPnP(&pnpName, &pnpId, &pnpPort)) {
        bool match;
        if (!device.empty()) {
            // Compares only the shorter length, so "Card" and "Card #2" match on their first four
            // characters.
            size_t n = std::min(device.size(), pnpName.size());
            match = device.compare(0, n, pnpName, 0, n) == 0;
        } else {
            match = pnpId == connTypeId || connTypeId == 0;
        }
        if (match) {
            GetLog()->LogPrintf(u"PNP modem");
            GetLog()->LogPrintf(u"PORT is %s", pnpPort.c_str());
            return pnpPort;
        }
    }
    std::u16string typeName = !device.empty() ? device : TapiHelp::Modems::idToTypeName(connTypeId);
    std::u16string port;
    if (auto ext = plat::RegistryKey::open(plat::Hive::LocalMachine, u"ExtModems")) {
        std::u16string sub;
        for (DWORD i = 0; port.empty() && ext->enumSubkey(i, &sub) == 0; ++i) {
            if (sub.size() > 128)
                continue;
            auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, u"ExtModems\\" + sub);
            if (!key)
                continue;
            // An empty typeName must not match, because a missing FriendlyName also reads as
            // empty.
            bool match = !typeName.empty() && sub == typeName;
            if (!match) {
                GetLog()->LogPrintf(u"trying friendly name");
                match = !typeName.empty() && regString(*key, u"FriendlyName", 512) == typeName;
            }
            // A matching entry without a Port value leaves port empty, and the loop goes on to the
            // next subkey.
            if (match)
                port = regString(*key, u"Port", 256);
        }
    }
    if (port.empty()) {
        std::u16string btPort, btName;
        if (GetBluetoothDunPort(&btPort, &btName))
            port = btPort;
    }
    GetLog()->LogPrintf(u"PORT is %s", port.c_str());
    return port;
}

// Works in two steps: it builds a friendly name from the default adapter's first device that has a
// LinkKey, then looks for the driver bearing that name. Device "00.11.22" becomes "001122[DUN]",
// and a driver subkey "COM7" with that name yields "COM7:". The outputs are written only on
// success and either may be null.
BOOL GetBluetoothDunPort(std::u16string* port, std::u16string* deviceName) {
    constexpr char16_t kLocal[] = u"Software\\Rappore\\Bluetooth\\LocalDevices";
    auto local = plat::RegistryKey::open(plat::Hive::CurrentUser, kLocal);
    if (!local)
        return FALSE;
    std::u16string adapter = regString(*local, u"Default", 260);
    std::u16string phone;
    std::u16string sub;
    for (DWORD i = 0; phone.empty() && local->enumSubkey(i, &sub) == 0; ++i) {
        if (sub != adapter)
            continue;
        std::u16string remotePath = std::u16string(kLocal) + u"\\" + sub + u"\\RemoteDevices";
        auto remote = plat::RegistryKey::open(plat::Hive::CurrentUser, remotePath);
        if (!remote)
            break;
        std::u16string dev;
        for (DWORD j = 0; remote->enumSubkey(j, &dev) == 0; ++j) {
            if (dev.size() > 260)
                continue;
            auto devKey = plat::RegistryKey::open(plat::Hive::CurrentUser, remotePath + u"\\" + dev);
            plat::RegValue linkKey;
            // Only the presence of LinkKey matters here; its content is not used.
            if (devKey && devKey->query(u"LinkKey", &linkKey) == 0) {
                for (char16_t c : dev) {
                    if (c != u'.')
                        phone += c;
                }
                phone += u"[DUN]";
                break;
            }
        }
    }
    if (phone.empty())
        return FALSE;
    if (auto load = plat::RegistryKey::open(plat::Hive::LocalMachine, u"Drivers\\RAPPORE\\load")) {
        std::u16string drv;
        for (DWORD i = 0; load->enumSubkey(i, &drv) == 0; ++i) {
            auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, u"Drivers\\RAPPORE\\load\\" + drv);
            if (key && regString(*key, u"FriendlyName", 520) == phone) {
                if (port)
                    *port = drv + u":";
                if (deviceName)
                    *deviceName = phone;
                return TRUE;
            }
        }
    }
    return FALSE;
}

// Succeeds only for the subkey MPLDATA with DeviceType 1 and both values present; a missing
// DeviceType reads as 0 and is skipped.
BOOL IsMultiplexerInstalled(std::u16string* friendlyName, std::u16string* port) {
    auto ext = plat::RegistryKey::open(plat::Hive::LocalMachine, u"ExtModems");
    if (!ext)
        return FALSE;
    std::u16string sub;
    for (DWORD i = 0; ext->enumSubkey(i, &sub) == 0; ++i) {
        auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, u"ExtModems\\" + sub);
        if (!key || key->getDword(u"DeviceType").value_or(0) != 1)
            continue;
        std::optional<std::u16string> name = key->getString(u"FriendlyName", 260);
        std::optional<std::u16string> p = key->getString(u"Port", 260);
        if (name && p && sub == u"MPLDATA") {
            if (friendlyName)
                *friendlyName = *name;
            if (port)
                *port = *p;
            return TRUE;
        }
    }
    return FALSE;
}
