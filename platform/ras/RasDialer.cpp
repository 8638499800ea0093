#include "platform/ras/RasDialer.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock/DeviceClock.h"
#include "platform/ras/ModemReply.h"
#include "platform/ras/RasConnectionTable.h"
#include "platform/ras/RasPhoneBook.h"
#include "platform/ras/TerminalWindow.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/SecretValue.h"
#include "platform/serial/SerialPort.h"
#include "platform/telephony/TapiTypes.h"
#include "platform/telephony/TelephonyConfig.h"
#include "platform/text/WideText.h"

namespace plat::ras {

namespace {

// As long as the suite's own phone link waits for a reply: a slow phone that
// is found by detection also takes the dial's commands.
constexpr uint32_t kCommandLimitMs = 20000;
constexpr uint32_t kTerminalLimitMs = 120000;
// How long a dial waits for the modem's answer to the dial command (device ms).
constexpr uint32_t kCallSetupLimitMs = 60000;
// A little more than the modems' usual escape guard time (S12 = 50, one second).
std::atomic<uint32_t> g_escapeGuardMs{1100};
constexpr uint32_t kEscapeAnswerLimitMs = 2000;

struct Link {
    HRASCONN handle = 0;
    RasNotifier notifier;
    SerialPort port;
    std::atomic<bool> stop{false};
    std::thread thread;

    void notify(DWORD state, DWORD error) {
        if (notifier)
            notifier(state, error);
    }
};

class Links {
public:
    ~Links() {
        std::map<HRASCONN, std::shared_ptr<Link>> all;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            all.swap(links_);
        }
        for (auto& [handle, link] : all)
            finish(link);
    }
    void add(const std::shared_ptr<Link>& link) {
        std::shared_ptr<Link> replaced;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::shared_ptr<Link>& slot = links_[link->handle];
            replaced = std::move(slot);
            slot = link;
        }
        // A link still kept under the same handle (its line gone, of a device
        // root used before) is ended first.
        if (replaced)
            finish(replaced);
    }
    std::shared_ptr<Link> take(HRASCONN handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = links_.find(handle);
        if (it == links_.end())
            return nullptr;
        std::shared_ptr<Link> link = it->second;
        links_.erase(it);
        return link;
    }
    static void finish(const std::shared_ptr<Link>& link) {
        link->stop = true;
        if (link->thread.joinable() && link->thread.get_id() != std::this_thread::get_id())
            link->thread.join();
        link->port.close();
    }

private:
    std::mutex mutex_;
    std::map<HRASCONN, std::shared_ptr<Link>> links_;
};

Links& links() {
    static Links l;
    return l;
}

// Sends a command and waits for the modem's final result code; *reply, when
// given, gets everything the modem sent.
ModemResult exchange(Link& link, const std::string& command, uint32_t limitMs, std::string* reply = nullptr) {
    char scratch[256];
    while (link.port.read(scratch, sizeof scratch) > 0) {
    }
    if (link.port.write(command.data(), command.size()) != 0)
        return ModemResult::Error;
    std::string scratchReply;
    std::string& received = reply ? *reply : scratchReply;
    received.clear();
    uint64_t start = DeviceClock::nowMs();
    while (!link.stop) {
        DWORD error = 0;
        size_t n = link.port.read(scratch, sizeof scratch, &error);
        if (n > 0) {
            received.append(scratch, n);
            ModemResult r = findModemResult(received);
            if (r != ModemResult::None)
                return r;
            continue;
        }
        if (error != 0)
            return ModemResult::NoCarrier;
        if (DeviceClock::nowMs() - start >= limitMs)
            return ModemResult::None;
        link.port.waitReadable(250);
    }
    return ModemResult::None;
}

std::string asCommand(std::u16string_view text) {
    std::string cmd = wideToAnsi(text);
    for (size_t at; (at = cmd.find("<cr>")) != std::string::npos;)
        cmd.replace(at, 4, "\r");
    for (size_t at; (at = cmd.find("<CR>")) != std::string::npos;)
        cmd.replace(at, 4, "\r");
    if (cmd.size() < 2 || !((cmd[0] == 'a' || cmd[0] == 'A') && (cmd[1] == 't' || cmd[1] == 'T')))
        cmd = "AT" + cmd;
    if (cmd.back() != '\r')
        cmd += '\r';
    return cmd;
}

// The command lines typed into the terminal window: split at carriage
// returns, blank lines left out.
std::vector<std::u16string> terminalCommands(std::u16string_view typed) {
    std::vector<std::u16string> lines;
    size_t start = 0;
    while (start <= typed.size()) {
        size_t end = typed.find(u'\r', start);
        std::u16string_view line = typed.substr(start, end == std::u16string_view::npos ? typed.npos : end - start);
        while (!line.empty() && (line.front() == u'\n' || line.front() == u' '))
            line.remove_prefix(1);
        if (!line.empty())
            lines.emplace_back(line);
        if (end == std::u16string_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

bool carriesSimPin(const std::string& command) {
    std::string lower;
    for (char c : command)
        lower += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return lower.find("+cpin=") != std::string::npos;
}

// Asks the modem whether its SIM wants nothing more (AT+CPIN? answers READY).
bool simIsReady(Link& link) {
    std::string reply;
    if (exchange(link, "AT+CPIN?\r", kCommandLimitMs, &reply) != ModemResult::Ok)
        return false;
    return reply.find("READY") != std::string::npos;
}

bool readDeviceConfig(const std::vector<uint8_t>& info, tapi::DEVMINICFG* cfg) {
    size_t offset = 0;
    if (info.size() >= sizeof(tapi::VARSTRING) + sizeof(tapi::DEVMINICFG)) {
        tapi::VARSTRING head;
        std::memcpy(&head, info.data(), sizeof head);
        if (head.dwStringOffset >= sizeof head && head.dwStringOffset + sizeof(tapi::DEVMINICFG) <= info.size())
            offset = head.dwStringOffset;
    }
    if (info.size() < offset + sizeof(tapi::DEVMINICFG))
        return false;
    std::memcpy(cfg, info.data() + offset, sizeof *cfg);
    return true;
}

std::u16string portForDevice(const std::u16string& deviceName) {
    TelephonyConfig config = TelephonyConfig::load();
    for (const TelephonyLine& line : config.lines) {
        if (wideEqualsNoCase(line.name, deviceName))
            return line.port;
    }
    if (config.findPort(deviceName))
        return deviceName;
    return {};
}

DWORD dialSteps(Link& link, const RasEntry& entry, const RasDialParams& params) {
    link.notify(RASCS_OpenPort, 0);
    std::u16string portName = portForDevice(entry.deviceName);
    if (portName.empty())
        return RAS_ERROR_DEVICE_DOES_NOT_EXIST;
    auto port = SerialPort::open(portName);
    if (!port)
        return RAS_ERROR_PORT_NOT_AVAILABLE;
    link.port = std::move(*port);
    tapi::DEVMINICFG cfg{};
    bool haveConfig = readDeviceConfig(entry.deviceInfo, &cfg);
    SerialSettings settings;
    if (haveConfig && cfg.dwBaudRate != 0)
        settings.baudRate = cfg.dwBaudRate;
    link.port.configure(settings);
    link.port.setTimeouts(SerialTimeouts{});
    link.port.escape(SerialEscape::SetDtr);
    link.port.escape(SerialEscape::SetRts);
    link.notify(RASCS_PortOpened, 0);

    link.notify(RASCS_ConnectDevice, 0);
    auto step = [&](const std::string& command, uint32_t limit) -> DWORD {
        ModemResult r = exchange(link, command, limit);
        if (link.stop)
            return RAS_ERROR_USER_DISCONNECTION;
        if (r == ModemResult::Ok)
            return RAS_OK;
        return r == ModemResult::None ? RAS_ERROR_NO_ANSWER : RAS_ERROR_FROM_DEVICE;
    };
    if (DWORD e = step("AT\r", kCommandLimitMs))
        return e;
    if (auto init = RegistryKey::open(Hive::LocalMachine, u"Drivers\\Unimodem\\Init")) {
        for (const char16_t* name : {u"1", u"2", u"3", u"4", u"5"}) {
            // Commands that carry a SIM PIN are stored protected.
            std::optional<std::u16string> text = readSecretString(*init, name, 260);
            if (!text || text->empty())
                continue;
            std::string command = asCommand(*text);
            DWORD e = step(command, kCommandLimitMs);
            // A standard phone refuses a PIN when none is pending (its SIM was
            // unlocked before the dial): that refusal does not stop the dial.
            if (e == RAS_ERROR_FROM_DEVICE && carriesSimPin(command) && simIsReady(link))
                continue;
            if (e)
                return e;
        }
    }
    if (haveConfig) {
        char16_t modifier[tapi::kDialModifierChars + 1] = {};
        std::memcpy(modifier, cfg.szDialModifier, sizeof cfg.szDialModifier);
        std::u16string text(modifier);
        if (!text.empty()) {
            if (DWORD e = step(asCommand(text), kCommandLimitMs))
                return e;
        }
    }
    std::u16string number = params.phoneNumber.empty() ? entry.localPhoneNumber : params.phoneNumber;
    if (number.empty())
        return RAS_ERROR_INVALID_PARAMETER;
    if (haveConfig && (cfg.fwOptions & tapi::kTerminalBeforeDial)) {
        std::u16string typed;
        if (DWORD e = TerminalWindow::showAndWait(link.stop, kTerminalLimitMs, &typed))
            return e;
        // What was typed goes to the modem, one command a line.
        for (const std::u16string& line : terminalCommands(typed)) {
            if (DWORD e = step(asCommand(line), kCommandLimitMs))
                return e;
        }
    }
    uint32_t limit = kCallSetupLimitMs;
    ModemResult r = exchange(link, "ATD" + wideToAnsi(number) + "\r", limit);
    if (link.stop)
        return RAS_ERROR_USER_DISCONNECTION;
    if (r != ModemResult::Connect)
        return dialErrorFor(r);
    link.notify(RASCS_DeviceConnected, 0);
    link.notify(RASCS_AllDevicesConnected, 0);
    link.notify(RASCS_Authenticate, 0);
    link.notify(RASCS_Authenticated, 0);
    return RAS_OK;
}

// Waits for the modem's final result code, at most limitMs of device time.
ModemResult awaitResult(Link& link, uint32_t limitMs) {
    char scratch[256];
    std::string received;
    uint64_t start = DeviceClock::nowMs();
    for (;;) {
        DWORD error = 0;
        size_t n = link.port.read(scratch, sizeof scratch, &error);
        if (n > 0) {
            received.append(scratch, n);
            ModemResult r = findModemResult(received);
            if (r != ModemResult::None)
                return r;
            continue;
        }
        if (error != 0 || DeviceClock::nowMs() - start >= limitMs)
            return ModemResult::None;
        link.port.waitReadable(50);
    }
}

// Leaves data mode and hangs the modem up, then closes the port. The escape
// "+++" counts only with the modem's guard time of silence before and after
// it; the modem's answer to it and to ATH is waited for, so a modem that
// ignores DTR ("&D0") still ends the call and is back in command mode for
// whoever opens the port next.
void hangUpModem(Link& link, bool inDataMode) {
    if (!link.port.isOpen())
        return;
    if (!inDataMode) {
        link.port.write("ATH\r", 4);
        awaitResult(link, kCommandLimitMs);
        link.port.close();
        return;
    }
    // The guard is silence on the wire: it is kept in real time whatever
    // clock the device runs on.
    auto guard = std::chrono::milliseconds(g_escapeGuardMs.load());
    char scratch[256];
    while (link.port.read(scratch, sizeof scratch) > 0) {
    }
    std::this_thread::sleep_for(guard);
    link.port.write("+++", 3);
    std::this_thread::sleep_for(guard);
    // OK once the modem left data mode; nothing when it had already (the line
    // dropped), in which case ATH finds it in command mode anyway.
    awaitResult(link, kEscapeAnswerLimitMs);
    link.port.write("ATH\r", 4);
    awaitResult(link, kCommandLimitMs);
    link.port.close();
}

// Watches a link that is up: the modem's NO CARRIER or a hang-up asked for by
// any process ends it.
void watch(Link& link) {
    std::string received;
    char scratch[256];
    int ticks = 0;
    while (!link.stop) {
        DWORD error = 0;
        size_t n = link.port.read(scratch, sizeof scratch, &error);
        if (n > 0) {
            received.append(scratch, n);
            if (findModemResult(received) == ModemResult::NoCarrier ||
                received.find("NO CARRIER") != std::string::npos) {
                link.port.close();
                RasConnectionTable::setState(link.handle, RASCS_Disconnected, 0);
                link.notify(RASCS_Disconnected, 0);
                return;
            }
            if (received.size() > 4096)
                received.erase(0, received.size() - 64);
            continue;
        }
        if (error != 0) {
            link.port.close();
            RasConnectionTable::setState(link.handle, RASCS_Disconnected, RAS_ERROR_PORT_DISCONNECTED);
            link.notify(RASCS_Disconnected, 0);
            return;
        }
        if (++ticks % 5 == 0) {
            std::optional<RasConnectionRow> row = RasConnectionTable::find(link.handle);
            if (!row || row->hangUpRequested) {
                hangUpModem(link, true);
                RasConnectionTable::remove(link.handle);
                link.notify(RASCS_Disconnected, 0);
                // The link stays listed in this process until its owner hangs
                // up or the process ends; its port is closed already.
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    hangUpModem(link, true);
}

// Runs a dial to its end; returns its error. On success the link is up.
DWORD runDial(Link& link, const RasEntry& entry, const RasDialParams& params) {
    DWORD error = dialSteps(link, entry, params);
    if (error != 0) {
        // No CONNECT came, so the modem is still in command mode.
        if (link.port.isOpen())
            hangUpModem(link, false);
        RasConnectionTable::setState(link.handle, RASCS_Disconnected, error);
        return error;
    }
    RasConnectionTable::setState(link.handle, RASCS_Connected, 0);
    return RAS_OK;
}

}  // namespace

void RasDialer::setEscapeGuardTime(uint32_t ms) { g_escapeGuardMs = ms; }

DWORD RasDialer::dial(const RasDialParams& params, RasNotifier notifier, HRASCONN* handle) {
    if (!handle)
        return RAS_ERROR_INVALID_PARAMETER;
    RasEntry entry;
    if (DWORD e = RasPhoneBook::getEntryProperties(params.entryName, &entry))
        return e;
    if (params.entryName.empty())
        return RAS_ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    auto link = std::make_shared<Link>();
    link->handle = RasConnectionTable::add(params.entryName, entry.deviceName);
    if (link->handle == 0)
        return RAS_ERROR_CANNOT_LOAD_PHONEBOOK;
    link->notifier = std::move(notifier);
    *handle = link->handle;
    links().add(link);
    if (link->notifier) {
        Link* raw = link.get();
        link->thread = std::thread([raw, entry, params] {
            DWORD error = runDial(*raw, entry, params);
            if (error != 0) {
                raw->notify(RASCS_Disconnected, error);
                return;
            }
            raw->notify(RASCS_Connected, 0);
            watch(*raw);
        });
        return RAS_OK;
    }
    DWORD error = runDial(*link, entry, params);
    if (error != 0)
        return error;
    Link* raw = link.get();
    link->thread = std::thread([raw] { watch(*raw); });
    return RAS_OK;
}

DWORD RasDialer::hangUp(HRASCONN handle) {
    if (std::shared_ptr<Link> link = links().take(handle)) {
        Links::finish(link);
        RasConnectionTable::remove(handle);
        return RAS_OK;
    }
    std::optional<RasConnectionRow> row = RasConnectionTable::find(handle);
    if (!row)
        return RAS_ERROR_INVALID_HANDLE;
    // Another process owns the link: ask it, and wait a bounded time for it.
    RasConnectionTable::requestHangUp(handle);
    uint64_t start = DeviceClock::nowMs();
    while (RasConnectionTable::find(handle)) {
        if (DeviceClock::nowMs() - start > 5000) {
            RasConnectionTable::remove(handle);
            break;
        }
        DeviceClock::sleepMs(50);
    }
    return RAS_OK;
}

DWORD RasDialer::getConnectStatus(HRASCONN handle, RasConnStatus* status) {
    if (!status)
        return RAS_ERROR_INVALID_PARAMETER;
    std::optional<RasConnectionRow> row = RasConnectionTable::find(handle);
    if (!row)
        return RAS_ERROR_INVALID_HANDLE;
    status->state = RasConnState(row->state);
    status->error = row->error;
    status->deviceType = u"modem";
    status->deviceName = row->deviceName;
    return RAS_OK;
}

DWORD RasDialer::enumConnections(RasConnection* connections, DWORD capacity, DWORD* count) {
    if (!count)
        return RAS_ERROR_INVALID_PARAMETER;
    DWORD n = 0;
    for (const RasConnectionRow& row : RasConnectionTable::rows()) {
        if (row.state == RASCS_Disconnected || row.hangUpRequested)
            continue;
        if (connections && n < capacity)
            connections[n] = {row.handle, row.entryName, row.deviceName};
        ++n;
    }
    *count = n;
    return n > capacity ? RAS_ERROR_BUFFER_TOO_SMALL : RAS_OK;
}

}  // namespace plat::ras
