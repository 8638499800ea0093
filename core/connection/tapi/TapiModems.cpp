/*
 * Gathers the modems a device offers into four parallel vectors, where one index describes one
 * modem: name, type, port and origin. Entries come from the registry first, then Bluetooth, then
 * TAPI lines, and look-ups by type code take the first match in that order. A type code is turned
 * into a type name, which is compared with the gathered types. The card modem is kept apart from
 * that list, in a process-wide cache guarded by a mutex.
 */
#include "core/connection/tapi/TapiModems.h"

#include <mutex>

#include "core/connection/link/PortLink.h"
#include "core/connection/tapi/TapiHelp.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"

namespace TapiHelp {

namespace {

struct PnPCache {
    std::mutex mutex;
    // Separate from `found`, so a search that finds nothing is remembered too and not repeated.
    bool searched = false;
    bool found = false;
    std::u16string name;
    std::u16string port;
};

PnPCache& pnpCache() {
    static PnPCache cache;
    return cache;
}

}  // namespace

void Modems::enumerate() {
    if (enumerated_)
        return;
    if (auto ext = plat::RegistryKey::open(plat::Hive::LocalMachine, u"ExtModems")) {
        enumerated_ = true;
        std::u16string sub;
        for (DWORD i = 0; ext->enumSubkey(i, &sub) == 0; ++i) {
            if (sub.size() > 260)
                continue;
            auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, u"ExtModems\\" + sub);
            if (!key)
                break;
            std::optional<std::u16string> friendly = key->getString(u"FriendlyName");
            std::optional<std::u16string> port = key->getString(u"Port");
            // Both values are required, so the four vectors grow together and keep one index per
            // modem.
            if (friendly && port) {
                names_.push_back(*friendly);
                types_.push_back(sub);
                ports_.push_back(*port);
                origins_.push_back(1);
            }
        }
    }
    std::u16string btPort, btName;
    if (GetBluetoothDunPort(&btPort, &btName)) {
        names_.push_back(btName);
        types_.push_back(u"BtDialupModem");
        ports_.push_back(btPort);
        origins_.push_back(1);
    }
    TapiInstance tapi;
    DWORD count = 0;
    // Without TAPI the entries gathered so far stay in the list.
    if (tapi.initialize(&count) != 0)
        return;
    for (DWORD id = 0; id < count; ++id) {
        QVRVarData<LINEDEVCAPS> caps;
        if (TapiLineGetDevCaps(tapi, id, caps) != 0)
            continue;
        const LINEDEVCAPS* c = caps.get();
        DWORD specific = 0;
        // Device-specific data shorter than a DWORD leaves `specific` at 0, so such a line fails
        // the bit test below and is skipped. The offset counts from the start of the LINEDEVCAPS
        // structure.
        if (c->dwDevSpecificSize >= sizeof(DWORD))
            std::memcpy(&specific, reinterpret_cast<const uint8_t*>(c) + c->dwDevSpecificOffset, sizeof specific);
        if ((specific & 1) == 0)
            continue;
        std::u16string lineName = varText(c, c->dwLineNameOffset, c->dwLineNameSize);
        bool known = false;
        // A line named like an earlier entry is dropped, so registry and Bluetooth entries win
        // over TAPI.
        for (const std::u16string& n : names_)
            known = known || n == lineName;
        if (known)
            continue;
        names_.push_back(lineName);
        types_.push_back(varText(c, c->dwProviderInfoOffset, c->dwProviderInfoSize));
        ports_.push_back(u"com4:");
        origins_.push_back(0);
    }
}

// FourCC is constexpr, so codes can be case labels: "rq27" packs to 0x72713237. An unlisted code,
// kPnPModemCode among them, gives an empty name, which callers take as no such modem.
std::u16string Modems::idToTypeName(DWORD typeCode) {
    switch (typeCode) {
    case FourCC("btc1"): return u"BtDialupModem";
    case FourCC("ciwp"): return u"Compaq Wireless Pack";
    case FourCC("ircm"): return u"GenericInfraredModem";
    case FourCC("rq27"): return u"ModemEmu";
    case FourCC("tdkb"): return u"BluetoothDUNModem";
    case FourCC("tosb"): return u"USB_Bluetooth";
    case FourCC("u8EZ"): return u"HayesCompat";
    default: return {};
    }
}

std::u16string Modems::getName(DWORD typeCode) {
    enumerate();
    std::u16string type = idToTypeName(typeCode);
    if (type.empty())
        return {};
    for (size_t i = 0; i < types_.size(); ++i) {
        if (types_[i] == type)
            return names_[i];
    }
    return {};
}

BOOL Modems::isValid(DWORD typeCode) {
    std::u16string type = idToTypeName(typeCode);
    // An empty type name must not reach the comparison, where it would match an entry whose type
    // text is empty.
    if (type.empty())
        return FALSE;
    enumerate();
    for (const std::u16string& t : types_) {
        if (t == type)
            return TRUE;
    }
    return FALSE;
}

BOOL Modems::hasPnP(std::u16string* name, DWORD* id, std::u16string* port) {
    PnPCache& cache = pnpCache();
    // Held through the search and the copying out, so concurrent callers wait for one search and
    // read a consistent result.
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (!cache.searched) {
        cache.searched = true;
        if (auto active = plat::RegistryKey::open(plat::Hive::LocalMachine, u"Drivers\\Active")) {
            std::u16string sub;
            for (DWORD i = 0; !cache.found && active->enumSubkey(i, &sub) == 0; ++i) {
                auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, u"Drivers\\Active\\" + sub);
                if (!key)
                    continue;
                // A missing value becomes empty text, which fails the test and skips the driver.
                // The path test is case-sensitive, the "modem" test is not.
                std::u16string driverPath = key->getString(u"key").value_or(u"");
                if (driverPath.find(u"Drivers\\PCMCIA") == std::u16string::npos)
                    continue;
                std::u16string pnpId = key->getString(u"PnPId").value_or(u"");
                if (plat::wideToLower(pnpId).find(u"modem") == std::u16string::npos)
                    continue;
                std::optional<std::u16string> portName = key->getString(u"Name");
                if (!portName)
                    continue;
                cache.found = true;
                cache.name = pnpId;
                cache.port = *portName;
            }
        }
        std::u16string muxName, muxPort;
        // The multiplexer replaces the name and port only when a card modem was found; alone it
        // doesn't count as one.
        if (cache.found && IsMultiplexerInstalled(&muxName, &muxPort)) {
            cache.name = muxName;
            cache.port = muxPort;
        }
    }
    if (!cache.found)
        return FALSE;
    // Each output may be null, and none is written when FALSE is returned.
    if (name)
        *name = cache.name;
    if (id)
        *id = kPnPModemCode;
    if (port)
        *port = cache.port;
    return TRUE;
}

void Modems::resetPnPCache() {
    PnPCache& cache = pnpCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.searched = false;
    // Must be cleared along with `searched`, because the search loop runs only while `found` is
    // false.
    cache.found = false;
    cache.name.clear();
    cache.port.clear();
}

// Created empty on first use; the list accessors don't fill it, so enumerate() has to run before
// them.
Modems& GlobalModems() {
    static Modems modems;
    return modems;
}

}  // namespace TapiHelp
