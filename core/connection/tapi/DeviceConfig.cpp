#include "core/connection/tapi/DeviceConfig.h"
#include "core/connection/tapi/ProviderOverride.h"

#include <algorithm>
#include <cstring>

#include "core/connection/link/AtReply.h"
#include "core/connection/link/SimCheck.h"
#include "core/connection/modules/PhoneModuleCall.h"
#include "core/connection/tapi/TapiModems.h"
#include "core/database/CQVRDatabase.h"
#include "core/services/DeviceType.h"
#include "core/services/Log.h"
#include "core/services/LogMasking.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/Error.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/SecretValue.h"
#include "platform/telephony/Tapi.h"
#include "platform/text/WideText.h"

using namespace TapiHelp;

namespace {

constexpr char16_t kConnectionKey[] = u"SOFTWARE\\Velmora\\Connection";
constexpr char16_t kUnimodemInitKey[] = u"Drivers\\Unimodem\\Init";

std::u16string trim(const std::u16string& text) {
    size_t first = text.find_first_not_of(u" \t\r\n");
    if (first == std::u16string::npos)
        return {};
    size_t last = text.find_last_not_of(u" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::u16string StripQuotes(const std::u16string& text) {
    std::u16string t = text;
    if (!t.empty() && t.front() == u'"')
        t.erase(0, 1);
    if (!t.empty() && t.back() == u'"')
        t.pop_back();
    return t;
}

std::u16string PinFragment(const std::u16string& pin) {
    if (!IsValidPin(pin))
        return {};
    GetLog()->LogPrintf(u"simPin required");
    return u"+cpin=\"" + pin + u"\"";
}

std::u16string PinFromFragment(const std::u16string& fragment) {
    std::u16string lower = plat::wideToLower(fragment);
    if (lower.rfind(u"at", 0) == 0)
        lower.erase(0, 2);
    const std::u16string prefix = u"+cpin=\"";
    if (lower.rfind(prefix, 0) != 0 || lower.size() < prefix.size() + 1 || lower.back() != u'"')
        return {};
    std::u16string pin = lower.substr(prefix.size(), lower.size() - prefix.size() - 1);
    return IsValidPin(pin) ? pin : std::u16string();
}

LONG QVRFindTapiDeviceID(const std::u16string& wanted, std::u16string* fullName) {
    GetLog()->LogPrintf(u"dev name: %s", wanted.c_str());
    if (wanted.empty())
        return -1;
    TapiInstance tapi;
    DWORD count = 0;
    LONG rc = tapi.initialize(&count);
    if (rc != 0) {
        GetLog()->LogPrintf(u"tapi init failed: %08lx", static_cast<unsigned long>(rc));
        return -1;
    }
    GetLog()->LogPrintf(u"number of devices: %d", int(count));
    for (DWORD id = 0; id < count; ++id) {
        QVRVarData<LINEDEVCAPS> caps;
        rc = TapiLineGetDevCaps(tapi, id, caps);
        if (rc != 0) {
            GetLog()->LogPrintf(u"lineGetDevCaps: %08lx", static_cast<unsigned long>(rc));
            return -1;
        }
        std::u16string name = varText(caps.get(), caps->dwLineNameOffset, caps->dwLineNameSize);
        size_t n = std::min(name.size(), wanted.size());
        if (n > 0 && name.compare(0, n, wanted, 0, n) == 0) {
            if (fullName)
                *fullName = name;
            return LONG(id);
        }
    }
    return -1;
}

void modemNameFromConn(const CONN_TYPE* connType, BOOL plugAndPlay, std::u16string* name) {
    if (isNOrbitaSP()) {
        *name = u"Cellular Line";
    } else if (plugAndPlay) {
        *name = connType ? std::u16string(connType->name) : std::u16string();
    } else {
        *name = connType ? GlobalModems().getName(connType->deviceCode) : std::u16string();
    }
}

BOOL modemNameFromConnTypeID(std::u16string* name, const LONG* connTypeId) {
    LONG id = 0;
    if (connTypeId) {
        id = *connTypeId;
    } else {
        CURRENT_SELECTION selection{};
        ReadCurrentSelection(&selection);
        id = selection.CONN_TYPEId;
    }
    CQVRDatabase db;
    DWORD index = db.Find(DWORD(id), ELEM_CONN_TYPE);
    BOOL ok = FALSE;
    if (LONG(index) < 0) {
        std::u16string pnpName;
        DWORD pnpId = 0;
        if (DWORD(id) == kPnPModemCode && Modems::hasPnP(&pnpName, &pnpId)) {
            *name = pnpName;
            ok = TRUE;
        }
    } else {
        CONN_TYPE record{};
        if (db.GetConnType(&record, LONG(index), 1)) {
            modemNameFromConn(&record, FALSE, name);
            ok = TRUE;
        }
    }
    if (ok)
        GetLog()->LogPrintf(u"modem name: %s", name->c_str());
    return ok;
}

BOOL tapiIDFromConNTypeID(LONG* tapiId, const LONG* connTypeId) {
    std::u16string name;
    if (!modemNameFromConnTypeID(&name, connTypeId))
        return FALSE;
    *tapiId = QVRFindTapiDeviceID(name, nullptr);
    GetLog()->LogPrintf(u"device id: %ld", static_cast<long>(*tapiId));
    return TRUE;
}

BOOL GetDeviceConfigEx(const std::u16string& deviceName, const ISP* isp, const PHONE* phone, LONG protocolId,
                       const CONN_TYPE* connType, QVRVarData<VARSTRING>& config, std::u16string* fullLineName,
                       BOOL plugAndPlay, const char16_t* simPin) {
    (void)plugAndPlay;
    if (!phone) {
        GetLog()->LogPrintf(u"null phone");
        plat::setLastError(plat::kErrInvalidParameter);
        return FALSE;
    }
    std::u16string fullName = deviceName;
    LONG deviceId = QVRFindTapiDeviceID(deviceName, &fullName);
    if (fullLineName)
        *fullLineName = fullName;
    LONG rc = deviceId < 0 ? LONG(plat::tapi::LINEERR_BADDEVICEID)
                           : TapiLineGetDevConfig(DWORD(deviceId), config, u"comm/datamodem");
    if (rc != 0) {
        GetLog()->LogPrintf(u"can't get device id");
        plat::setLastError(DWORD(rc));
        return FALSE;
    }
    if (config.totalSize() < sizeof(VARSTRING) + sizeof(plat::tapi::DEVMINICFG)) {
        plat::setLastError(plat::kErrInvalidData);
        return FALSE;
    }
    plat::tapi::DEVMINICFG cfg;
    uint8_t* cfgBytes = reinterpret_cast<uint8_t*>(config.get()) + sizeof(VARSTRING);
    std::memcpy(&cfg, cfgBytes, sizeof cfg);

    bool phoneEdition = isNOrbitaSP() != FALSE;
    DWORD protocol = NormalizeProtocolId(&protocolId);
    std::u16string text;
    std::u16string apn;
    switch (protocol) {
    case 1:
        if (!phoneEdition && !(connType && connType->deviceCode == kBuiltInPhoneModemCode))
            text = phone->gsmInit;
        cfg.dwBaudRate = 19200;
        if (!phoneEdition)
            reinterpret_cast<uint8_t*>(&cfg.wModemOptions)[1] = 0;
        break;
    case 2:
        text = phone->hscsdInit;
        cfg.dwBaudRate = 57600;
        if (!phoneEdition)
            reinterpret_cast<uint8_t*>(&cfg.wModemOptions)[1] = 0;
        break;
    case 3:
        if (!GetGPRSInitString(isp, phone, &text, &apn))
            return FALSE;
        GetLog()->LogPrintf(u"gprs APN: %s", apn.c_str());
        cfg.dwBaudRate = 57600;
        if (!phoneEdition)
            reinterpret_cast<uint8_t*>(&cfg.wModemOptions)[1] = plat::tapi::kBlindDialOption;
        break;
    default: plat::setLastError(plat::kErrInvalidParameter); return FALSE;
    }
    // A SIM PIN goes into an AT command only as digits.
    std::u16string pinFragment;
    if (simPin) {
        pinFragment = PinFragment(simPin);
        if (pinFragment.empty()) {
            plat::setLastError(plat::kErrInvalidParameter);
            return FALSE;
        }
    }
    if (phoneEdition) {
        // The phone edition's cellular configuration is set by its device
        // module, which is loaded by name for the call.
        GetLog()->LogPrintf(u"NORBITA devconfig");
        // The module fills the radio driver's whole record.
        const VARSTRING* v = config.get();
        if (v->dwStringSize < plat::tapi::kCellularDevConfigSize ||
            sizeof(VARSTRING) + plat::tapi::kCellularDevConfigSize > config.totalSize()) {
            GetLog()->LogPrintf(u"devconfig too small: %ld", static_cast<long>(v->dwStringSize));
            plat::setLastError(plat::kErrInvalidData);
            return FALSE;
        }
        std::u16string bareApn = StripQuotes(apn);
        const char16_t* apnArgument = protocol == 3 ? bareApn.c_str() : nullptr;
        PhoneModuleResult zol =
            PhoneModuleCall::run<ZolSetDeviceConfigFn>("setDeviceConfig", [&](ZolSetDeviceConfigFn setDeviceConfig) {
                return setDeviceConfig(DWORD(deviceId), apnArgument, cfgBytes);
            });
        if (!zol.called) {
            plat::setLastError(zol.result == -1 ? plat::kErrProcNotFound : DWORD(zol.result));
            return FALSE;
        }
        plat::setLastError(DWORD(zol.result));
        return zol.result == 0 ? TRUE : FALSE;
    }
    text = trim(text);
    if (text.size() >= 2 && plat::wideToLower(text.substr(0, 2)) == u"at")
        text.erase(0, 2);
    DWORD ppc = QVRGetPPCType();
    cfg.wVersion = (ppc == kPPC2002 || ppc == kPPC2003) ? 0x0020 : 0x0010;
    // The dial modifier holds the command below Pocket PC 2003; one that would
    // be cut in the middle (a long access-point name) would reach the modem
    // broken, so such an entry is not built.
    if (ppc != kPPC2003 && text.size() >= plat::tapi::kDialModifierChars) {
        GetLog()->LogPrintf(u"initstring too long: %d", int(text.size()));
        plat::setLastError(plat::kErrInvalidData);
        return FALSE;
    }

    GetLog()->LogPrintf(u"Creating key: %s", kConnectionKey);
    auto key = plat::RegistryKey::create(plat::Hive::LocalMachine, kConnectionKey);
    if (!key) {
        GetLog()->LogPrintf(u"cannot create key");
    } else {
        key->deleteValue(u"SIMPINSAVED");
        key->deleteValue(u"RealLongInitString");
        if (!pinFragment.empty()) {
            GetLog()->LogPrintf(u"writing pin: %s", maskPinDigits(pinFragment).c_str());
            plat::writeSecretString(*key, u"SIMPINSAVED", pinFragment);
        }
    }
    if (ppc == kPPC2003) {
        GetLog()->LogPrintf(u"really long initstring");
        cfg.fwOptions = plat::tapi::kTerminalBeforeDial;
        std::memset(cfg.szDialModifier, 0, sizeof cfg.szDialModifier);
        if (protocol == 3) {
            size_t comma = text.find(u',');
            if (comma != std::u16string::npos) {
                std::u16string rest = text.substr(comma + 1);
                if (rest.empty() || rest.front() != u'"')
                    rest.insert(rest.begin(), u'"');
                if (rest.back() != u'"' || rest.size() == 1)
                    rest += u'"';
                text = text.substr(0, comma + 1) + rest;
                GetLog()->LogPrintf(u"hacked string: %s", text.c_str());
            }
        }
        if (key)
            key->setString(u"RealLongInitString", text);
    } else if (!text.empty()) {
        plat::copyToField(cfg.szDialModifier, plat::tapi::kDialModifierChars, text);
    }
    DWORD locked = 0;
    if (isRTMModem(&locked) && locked && protocol == 1)
        cfg.fwOptions = plat::tapi::kTerminalBeforeDial;
    std::memcpy(cfgBytes, &cfg, sizeof cfg);
    plat::setLastError(0);
    return TRUE;
}

void setUniModem(const std::u16string& command, std::u16string* valueName) {
    valueName->clear();
    GetLog()->LogPrintf(u"init string: %s", maskPinDigits(command).c_str());
    LONG error = 0;
    auto key = plat::RegistryKey::create(plat::Hive::LocalMachine, kUnimodemInitKey, nullptr, &error);
    if (!key) {
        GetLog()->LogPrintf(u"Createkey failed: %08lx", static_cast<unsigned long>(error));
        return;
    }
    static const char16_t* const kNames[] = {u"1", u"2", u"3", u"4", u"5"};
    for (int i = 0; i < 5; ++i) {
        std::optional<std::u16string> text = plat::readSecretString(*key, kNames[i], 130);
        if (!text)
            continue;
        GetLog()->LogPrintf(u"%s taken: %s", kNames[i], maskPinDigits(*text).c_str());
        if (plat::wideToLower(*text).find(u"at+cpin") != std::u16string::npos) {
            GetLog()->LogPrintf(u"delete this: %d", i + 1);
            GetLog()->LogPrintf(u"will delete: %s", maskPinDigits(*text).c_str());
            LONG rc = key->deleteValue(kNames[i]);
            GetLog()->LogPrintf(u"delete err: %08lx", static_cast<unsigned long>(rc));
        }
    }
    for (int i = 0; i < 5; ++i) {
        plat::RegValue present;
        if (key->query(kNames[i], &present) == 0) {
            std::u16string text = plat::readSecretString(*key, kNames[i], 130).value_or(u"");
            GetLog()->LogPrintf(u"%s taken: %s", kNames[i], maskPinDigits(text).c_str());
            continue;
        }
        // A command that carries the SIM PIN is kept protected, never in clear.
        if (plat::wideToLower(command).find(u"+cpin") != std::u16string::npos)
            plat::writeSecretString(*key, kNames[i], command);
        else
            key->setString(kNames[i], command);
        GetLog()->LogPrintf(u"inserted at %s", kNames[i]);
        *valueName = kNames[i];
        return;
    }
}

void unsetUniModem(const std::u16string& valueName) {
    if (valueName.empty())
        return;
    if (auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, kUnimodemInitKey))
        key->deleteValue(valueName);
}
