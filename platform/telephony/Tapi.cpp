/*
 * Answers telephony calls from three sources: handles kept in memory, line and radio data read
 * afresh from the telephony configuration, and modem settings and dialling locations in the
 * registry. initialize() gives out an application handle and open() a line handle tied to it; the
 * radio calls find their callback through that pair. A register or unregister request that
 * succeeds saves the configuration at once, while its reply travels through LineReplyDispatcher.
 * One mutex guards the handle tables and counters.
 */
#include "platform/telephony/Tapi.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/Error.h"
#include "platform/clock/DeviceClock.h"
#include "platform/registry/RegistryKey.h"
#include "platform/telephony/LineReplyDispatcher.h"
#include "platform/telephony/TelephonyConfig.h"
#include "platform/text/WideText.h"

namespace plat::tapi {

namespace {

constexpr char16_t kDevConfigKey[] = u"System\\Telephony\\DevConfig";
constexpr char16_t kDialKey[] = u"ControlPanel\\Dial";
constexpr char16_t kLocationsKey[] = u"ControlPanel\\Dial\\Locations";

struct OpenLine {
    HLINEAPP app;
    DWORD deviceId;
};

// Handles count up from 1, which leaves 0 free: getTranslateCaps() and setCurrentLocation() take
// it as "no application", and the dispatcher as "nothing being delivered".
struct State {
    std::mutex mutex;
    HLINEAPP nextApp = 1;
    HLINE nextLine = 1;
    DWORD nextRequest = 1;
    std::map<HLINEAPP, LineCallback> apps;
    std::map<HLINE, OpenLine> lines;
};

State& state() {
    static State s;
    return s;
}

// Takes the state mutex itself, and that mutex is not recursive, so call this before locking it,
// as open() does.
bool appValid(HLINEAPP app) {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().apps.count(app) != 0;
}

// A device id is an index into this list. The configuration is loaded on each call, so an edit
// that reorders the lines also changes which line an id means.
std::vector<TelephonyLine> lines() { return TelephonyConfig::load().lines; }

bool isDataModemClass(std::u16string_view cls) { return wideEqualsNoCase(cls, u"comm/datamodem"); }

// Fields not set here stay zero, which gives no modem options, no terminal window and an empty
// dial modifier.
DEVMINICFG defaultConfig() {
    DEVMINICFG cfg{};
    cfg.wVersion = 0x0010;
    cfg.wWaitBong = 20;
    cfg.dwCallSetupFailTimer = 60;
    cfg.dwBaudRate = 19200;
    cfg.ByteSize = 8;
    return cfg;
}

// Size of a line's "comm/datamodem" configuration: a DEVMINICFG, or for the
// radio's cellular line the driver's larger record that starts the same way.
size_t configSize(const TelephonyLine& line) { return line.cellular ? kCellularDevConfigSize : sizeof(DEVMINICFG); }

// Lays the defaults down first and replaces them only with a registry value of binary type and
// exactly the right size. A cellular line without one gets the 104 default bytes followed by 328
// zeros, 432 in all.
std::vector<uint8_t> storedConfig(const TelephonyLine& line) {
    std::vector<uint8_t> bytes(configSize(line), 0);
    DEVMINICFG cfg = defaultConfig();
    std::memcpy(bytes.data(), &cfg, sizeof cfg);
    if (auto key = RegistryKey::open(Hive::LocalMachine, kDevConfigKey)) {
        RegValue value;
        if (key->query(line.name, &value) == 0 && value.type == kRegBinary && value.data.size() == bytes.size())
            std::memcpy(bytes.data(), value.data.data(), bytes.size());
    }
    return bytes;
}

// Places a record's variable part: returns false when the caller's record
// cannot hold the fixed part.
template <typename Record>
bool fitsFixed(const Record* record, size_t fixed) {
    // A null record fails the same way as one that is too small, so callers need no null check of
    // their own.
    return record && record->dwTotalSize >= fixed;
}

// Appends `bytes` behind the record when it fits; sets size/offset fields.
void placeVariable(void* record, DWORD total, DWORD* used, DWORD* needed, const void* bytes, DWORD size,
                   DWORD* sizeField, DWORD* offsetField) {
    // The part starts where the needed size ended, and the needed size grows even when the part
    // does not fit. A VARSTRING of 100 bytes asked to take a 104-byte configuration needs 24 + 104
    // = 128: nothing is copied, size and offset become 0 and the used size stays 24. As the needed
    // size only grows, parts placed after one that failed do not fit either.
    DWORD offset = *needed;
    *needed += size;
    if (*needed <= total) {
        std::memcpy(static_cast<uint8_t*>(record) + offset, bytes, size);
        *sizeField = size;
        *offsetField = offset;
        *used = *needed;
    } else {
        *sizeField = 0;
        *offsetField = 0;
    }
}

std::vector<uint8_t> wideBytes(std::u16string_view text) {
    // One extra zero character supplies the NUL, so "COM1:" becomes 12 bytes.
    std::vector<uint8_t> bytes((text.size() + 1) * 2, 0);
    std::memcpy(bytes.data(), text.data(), text.size() * 2);
    return bytes;
}

// Returns 0 even when the bytes did not fit; the caller learns that by comparing the needed size
// with its total.
LONG fillString(VARSTRING* out, DWORD format, const void* bytes, DWORD size) {
    if (!fitsFixed(out, sizeof(VARSTRING)))
        return LINEERR_STRUCTURETOOSMALL;
    DWORD total = out->dwTotalSize;
    // Clearing starts behind dwTotalSize, which belongs to the caller and must survive.
    std::memset(reinterpret_cast<uint8_t*>(out) + sizeof(DWORD), 0, sizeof(VARSTRING) - sizeof(DWORD));
    out->dwNeededSize = sizeof(VARSTRING);
    out->dwUsedSize = sizeof(VARSTRING);
    out->dwStringFormat = format;
    placeVariable(out, total, &out->dwUsedSize, &out->dwNeededSize, bytes, size, &out->dwStringSize,
                  &out->dwStringOffset);
    return 0;
}

// The application of an open line and its callback; false for a bad handle.
bool lineOwner(HLINE line, HLINEAPP* app, LineCallback* callback) {
    std::lock_guard<std::mutex> lock(state().mutex);
    auto it = state().lines.find(line);
    if (it == state().lines.end())
        return false;
    *app = it->second.app;
    // An owner that is gone yields a null callback, which schedule() drops silently.
    auto owner = state().apps.find(*app);
    *callback = owner == state().apps.end() ? nullptr : owner->second;
    return true;
}

// Starts an asynchronous request: its id, with the reply (when there is one)
// due after the radio's reply delay.
LONG startRequest(HLINEAPP app, LineCallback callback, const std::optional<LONG>& reply, DWORD delayMs) {
    DWORD id = 0;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        id = state().nextRequest++;
        // Ids stay within 1 to 0x7FFFFFFF, because the caller tells them from the negative error
        // codes by their sign. After 0x7FFFFFFF the next id is 1 again.
        if (state().nextRequest > 0x7FFFFFFF)
            state().nextRequest = 1;
    }
    // Runs after the state lock is released, so this mutex and the dispatcher's are not held
    // together. An empty reply means the caller gets an id that is never answered.
    if (reply)
        LineReplyDispatcher::instance().schedule(app, callback, id, *reply, DeviceClock::nowMs() + delayMs);
    return static_cast<LONG>(id);
}

// Cuts the name to leave room for the NUL: 40 characters going into a field of 32 become 31 and
// the terminator. The capacity must be at least 1, or the subtraction wraps.
void copyName(char16_t* out, size_t capacity, std::u16string_view name) {
    size_t n = std::min(name.size(), capacity - 1);
    std::memcpy(out, name.data(), n * sizeof(char16_t));
    out[n] = u'\0';
}

}  // namespace

// The application name is ignored. A null callback is accepted and simply means that the
// application gets no replies.
LONG Tapi::initialize(HLINEAPP* app, LineCallback callback, std::u16string_view, DWORD* numDevices) {
    if (!app || !numDevices)
        return LINEERR_INVALPOINTER;
    std::lock_guard<std::mutex> lock(state().mutex);
    HLINEAPP handle = state().nextApp++;
    state().apps[handle] = callback;
    *app = handle;
    *numDevices = DWORD(lines().size());
    return 0;
}

LONG Tapi::shutdown(HLINEAPP app) {
    {
        // This lock must end before cancel(), which waits for a callback still running. If that
        // callback calls into Tapi it needs this mutex, and holding it here would leave both
        // waiting.
        std::lock_guard<std::mutex> lock(state().mutex);
        if (state().apps.erase(app) == 0)
            return LINEERR_INVALAPPHANDLE;
        for (auto it = state().lines.begin(); it != state().lines.end();) {
            if (it->second.app == app)
                it = state().lines.erase(it);
            else
                ++it;
        }
    }
    // No reply reaches the application's callback after this.
    LineReplyDispatcher::instance().cancel(app);
    return 0;
}

LONG Tapi::negotiateApiVersion(HLINEAPP app, DWORD deviceId, DWORD lowVersion, DWORD highVersion, DWORD* version,
                               LINEEXTENSIONID* extension) {
    if (!appValid(app))
        return LINEERR_INVALAPPHANDLE;
    if (!version)
        return LINEERR_INVALPOINTER;
    if (deviceId >= lines().size())
        return LINEERR_BADDEVICEID;
    // Settles on the lower of the caller's highest version and the service's own. A range of
    // 0x00010003 to 0x00030000 gives 0x00020000, while a highest version of 0x00010004 gives just
    // that.
    if (lowVersion > kTapiCurrentVersion)
        return LINEERR_INCOMPATIBLEAPIVERSION;
    *version = highVersion < kTapiCurrentVersion ? highVersion : kTapiCurrentVersion;
    if (extension)
        *extension = {};
    return 0;
}

LONG Tapi::getDevCaps(HLINEAPP app, DWORD deviceId, DWORD, DWORD, LINEDEVCAPS* caps) {
    if (!appValid(app))
        return LINEERR_INVALAPPHANDLE;
    // One copy serves both the range check and the access below, so a change of the file between
    // them cannot make the index invalid.
    std::vector<TelephonyLine> all = lines();
    if (deviceId >= all.size())
        return LINEERR_BADDEVICEID;
    if (!fitsFixed(caps, sizeof(LINEDEVCAPS)))
        return LINEERR_STRUCTURETOOSMALL;
    const TelephonyLine& line = all[deviceId];
    DWORD total = caps->dwTotalSize;
    std::memset(reinterpret_cast<uint8_t*>(caps) + sizeof(DWORD), 0, sizeof(LINEDEVCAPS) - sizeof(DWORD));
    caps->dwNeededSize = sizeof(LINEDEVCAPS);
    caps->dwUsedSize = sizeof(LINEDEVCAPS);
    caps->dwPermanentLineID = deviceId;
    caps->dwStringFormat = STRINGFORMAT_UNICODE;
    caps->dwNumAddresses = 1;
    caps->dwMaxRate = 115200;
    caps->dwMediaModes = 0x10;  // data modem
    // The variable parts follow the 72-byte fixed part in the order provider, name,
    // device-specific value. Provider "Unimodem" takes 18 bytes at 72, name "Modem" 12 bytes at 90
    // and the value 4 bytes at 102, so the needed size is 106.
    std::vector<uint8_t> provider = wideBytes(line.provider);
    std::vector<uint8_t> name = wideBytes(line.name);
    DWORD devSpecific = line.deviceSpecific;
    placeVariable(caps, total, &caps->dwUsedSize, &caps->dwNeededSize, provider.data(), DWORD(provider.size()),
                  &caps->dwProviderInfoSize, &caps->dwProviderInfoOffset);
    placeVariable(caps, total, &caps->dwUsedSize, &caps->dwNeededSize, name.data(), DWORD(name.size()),
                  &caps->dwLineNameSize, &caps->dwLineNameOffset);
    placeVariable(caps, total, &caps->dwUsedSize, &caps->dwNeededSize, &devSpecific, sizeof devSpecific,
                  &caps->dwDevSpecificSize, &caps->dwDevSpecificOffset);
    return 0;
}

LONG Tapi::getDevConfig(DWORD deviceId, VARSTRING* config, std::u16string_view deviceClass) {
    std::vector<TelephonyLine> all = lines();
    if (deviceId >= all.size())
        return LINEERR_BADDEVICEID;
    if (!isDataModemClass(deviceClass))
        return LINEERR_INVALDEVICECLASS;
    std::vector<uint8_t> cfg = storedConfig(all[deviceId]);
    return fillString(config, STRINGFORMAT_BINARY, cfg.data(), DWORD(cfg.size()));
}

LONG Tapi::setDevConfig(DWORD deviceId, const void* config, DWORD size, std::u16string_view deviceClass) {
    std::vector<TelephonyLine> all = lines();
    if (deviceId >= all.size())
        return LINEERR_BADDEVICEID;
    if (!isDataModemClass(deviceClass))
        return LINEERR_INVALDEVICECLASS;
    // The size must match exactly, 104 bytes or 432 for a cellular line, since storedConfig()
    // ignores a value of another size.
    if (!config || size != configSize(all[deviceId]))
        return LINEERR_INVALPARAM;
    auto key = RegistryKey::create(Hive::LocalMachine, kDevConfigKey);
    // Stored under the line's name and not its id, so the settings follow a line that moves in the
    // configuration, and lines of the same name share them.
    if (!key || key->set(all[deviceId].name, kRegBinary, config, size) != 0)
        return LINEERR_OPERATIONFAILED;
    return 0;
}

LONG Tapi::getTranslateCaps(HLINEAPP app, DWORD, LINETRANSLATECAPS* caps) {
    if (app != 0 && !appValid(app))
        return LINEERR_INVALAPPHANDLE;
    if (!fitsFixed(caps, sizeof(LINETRANSLATECAPS)))
        return LINEERR_STRUCTURETOOSMALL;
    std::memset(reinterpret_cast<uint8_t*>(caps) + sizeof(DWORD), 0, sizeof(LINETRANSLATECAPS) - sizeof(DWORD));
    caps->dwNeededSize = sizeof(LINETRANSLATECAPS);
    caps->dwUsedSize = sizeof(LINETRANSLATECAPS);
    // A missing key leaves the zero from the clearing above. Only the number of locations is
    // reported, with no list behind the record, so needed and used size stay at 44.
    if (auto locations = RegistryKey::open(Hive::CurrentUser, kLocationsKey))
        caps->dwNumLocations = locations->valueCount();
    if (auto dial = RegistryKey::open(Hive::CurrentUser, kDialKey))
        caps->dwCurrentLocationID = dial->getDword(u"CurrentLoc").value_or(0);
    return 0;
}

LONG Tapi::setCurrentLocation(HLINEAPP app, DWORD locationId) {
    if (app != 0 && !appValid(app))
        return LINEERR_INVALAPPHANDLE;
    auto locations = RegistryKey::open(Hive::CurrentUser, kLocationsKey);
    if (!locations)
        return LINEERR_INVALLOCATION;
    RegValue value;
    // Locations are registry values named by their decimal id, so id 3 is looked up as "3". What
    // the value holds does not matter; its presence makes the id valid, and the check comes before
    // anything is written.
    std::u16string name = utf8ToWide(std::to_string(locationId));
    if (locations->query(name, &value) != 0)
        return LINEERR_INVALLOCATION;
    auto dial = RegistryKey::create(Hive::CurrentUser, kDialKey);
    if (!dial || dial->setDword(u"CurrentLoc", locationId) != 0)
        return LINEERR_OPERATIONFAILED;
    return 0;
}

// Version, privileges, media modes and call parameters are ignored. Each call makes a new handle,
// so a device can be open several times at once.
LONG Tapi::open(HLINEAPP app, DWORD deviceId, HLINE* line, DWORD, DWORD, DWORD, DWORD, DWORD, const void*) {
    if (!appValid(app))
        return LINEERR_INVALAPPHANDLE;
    if (!line)
        return LINEERR_INVALPOINTER;
    if (deviceId >= lines().size())
        return LINEERR_BADDEVICEID;
    std::lock_guard<std::mutex> lock(state().mutex);
    HLINE handle = state().nextLine++;
    state().lines[handle] = {app, deviceId};
    *line = handle;
    return 0;
}

// Replies already scheduled for the line still arrive, because they belong to the application and
// only shutdown() cancels them.
LONG Tapi::close(HLINE line) {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().lines.erase(line) ? 0 : LINEERR_INVALLINEHANDLE;
}

LONG Tapi::getId(HLINE line, DWORD, HCALL, DWORD, VARSTRING* id, std::u16string_view deviceClass) {
    DWORD deviceId = 0;
    {
        // The lock covers the table lookup alone; the configuration is read after it is released.
        std::lock_guard<std::mutex> lock(state().mutex);
        auto it = state().lines.find(line);
        if (it == state().lines.end())
            return LINEERR_INVALLINEHANDLE;
        deviceId = it->second.deviceId;
    }
    if (!wideEqualsNoCase(deviceClass, u"comm/datamodem") && !wideEqualsNoCase(deviceClass, u"comm/datamodem/portname"))
        return LINEERR_INVALDEVICECLASS;
    std::vector<TelephonyLine> all = lines();
    // The id was valid when the line was opened, but the list is loaded anew and may be shorter by
    // now.
    if (deviceId >= all.size())
        return LINEERR_BADDEVICEID;
    std::vector<uint8_t> port = wideBytes(all[deviceId].port);
    return fillString(id, STRINGFORMAT_UNICODE, port.data(), DWORD(port.size()));
}

LONG Tapi::getCurrentOperator(HLINE line, LINEOPERATOR* op) {
    HLINEAPP app = 0;
    LineCallback callback = nullptr;
    if (!lineOwner(line, &app, &callback))
        return LINEERR_INVALLINEHANDLE;
    if (!op)
        return LINEERR_INVALPOINTER;
    // The index is input and must be read before the record is cleared below.
    if (op->dwIndex != LINEOPERATOR_CURRENT)
        return LINEERR_INVALPARAM;
    TelephonyConfig config = TelephonyConfig::load();
    if (config.radio.operatorError != 0)
        return config.radio.operatorError;
    std::memset(op, 0, sizeof *op);
    op->dwIndex = LINEOPERATOR_CURRENT;
    // On no network the call still succeeds, with no valid fields and the status left at 0,
    // LINEOPSTATUS_UNKNOWN.
    if (config.radio.registered.empty())
        return 0;
    op->dwStatus = LINEOPSTATUS_CURRENT;
    const TelephonyOperator* known = config.findOperator(LINEOPFORMAT_NUMERIC, config.radio.registered);
    // A registered network without an [operator] section is reported by its number only.
    if (!known) {
        op->dwValidFields = LINEOPFORMAT_NUMERIC;
        copyName(op->lpszNumName, kOperatorNumNameChars, config.radio.registered);
        return 0;
    }
    // Bits other than the three name formats are dropped. A bit that is set for an empty name
    // still counts as valid and gives an empty text.
    op->dwValidFields = known->validFields & (LINEOPFORMAT_ALPHALONG | LINEOPFORMAT_ALPHASHORT | LINEOPFORMAT_NUMERIC);
    if (op->dwValidFields & LINEOPFORMAT_ALPHALONG)
        copyName(op->lpszLongName, kOperatorLongNameChars, known->longName);
    if (op->dwValidFields & LINEOPFORMAT_ALPHASHORT)
        copyName(op->lpszShortName, kOperatorShortNameChars, known->shortName);
    if (op->dwValidFields & LINEOPFORMAT_NUMERIC)
        copyName(op->lpszNumName, kOperatorNumNameChars, known->numeric);
    return 0;
}

LONG Tapi::registerOnNetwork(HLINE line, DWORD mode, DWORD format, std::u16string_view operatorName) {
    HLINEAPP app = 0;
    LineCallback callback = nullptr;
    if (!lineOwner(line, &app, &callback))
        return LINEERR_INVALLINEHANDLE;
    if (mode != LINEREGMODE_MANUAL || operatorName.empty() ||
        (format != LINEOPFORMAT_ALPHALONG && format != LINEOPFORMAT_ALPHASHORT && format != LINEOPFORMAT_NUMERIC))
        return LINEERR_INVALPARAM;
    TelephonyConfig config = TelephonyConfig::load();
    if (config.radio.registerError != 0)
        return config.radio.registerError;
    std::optional<LONG> reply = config.radio.registerReply;
    // Only a configured reply of 0 really registers. Another code is passed on as the outcome, and
    // no reply at all leaves the request open; both keep the present network.
    if (reply && *reply == 0) {
        const TelephonyOperator* wanted = config.findOperator(format, operatorName);
        // An operator without a number is refused too, as the number is what gets stored as the
        // registered network.
        if (!wanted || wanted->forbidden || wanted->numeric.empty()) {
            reply = LINEERR_OPERATIONFAILED;
        } else {
            config.radio.registered = wanted->numeric;
            // Saved before the reply is scheduled, so a callback that asks for the current
            // operator finds the new one. A failed save turns the reply into an error, while the
            // call itself still returns an id.
            if (config.save() != 0)
                reply = LINEERR_OPERATIONFAILED;
        }
    }
    return startRequest(app, callback, reply, config.radio.replyDelayMs);
}

LONG Tapi::unregisterFromNetwork(HLINE line) {
    HLINEAPP app = 0;
    LineCallback callback = nullptr;
    if (!lineOwner(line, &app, &callback))
        return LINEERR_INVALLINEHANDLE;
    TelephonyConfig config = TelephonyConfig::load();
    if (config.radio.unregisterError != 0)
        return config.radio.unregisterError;
    std::optional<LONG> reply = config.radio.unregisterReply;
    // When the radio is on no network already, the reply is 0 and the file is not written.
    if (reply && *reply == 0 && !config.radio.registered.empty()) {
        config.radio.registered.clear();
        if (config.save() != 0)
            reply = LINEERR_OPERATIONFAILED;
    }
    return startRequest(app, callback, reply, config.radio.replyDelayMs);
}

}  // namespace plat::tapi
