/*
 * Turns the user's current selection into phone book entries that can be dialled. AddConnection
 * resolves the selected ids to database records, lets SetUserPWDIfNeeded complete the credentials
 * and passes everything to setQVRConnection, which writes the dial-up entry, then its dial
 * parameters, and finally has the VPN entry built. An active provider override takes precedence
 * over the ISP record for credentials, for name servers on GPRS and for the number on other
 * protocols. Failures come back as status codes, with the system error in g_dwLastError where one
 * is known.
 */
#include "core/connection/dialup/DialUpEntry.h"

#include <cstring>

#include "core/connection/ConnStatus.h"
#include "core/connection/dialogs/UserPasswordDlg.h"
#include "core/connection/link/AtReply.h"
#include "core/connection/link/SimCheck.h"
#include "core/connection/modules/UtilModule.h"
#include "core/connection/tapi/DeviceConfig.h"
#include "core/connection/tapi/TapiModems.h"
#include "core/database/CQVRDatabase.h"
#include "core/database/DialUpEntryHandOver.h"
#include "core/database/LastError.h"
#include "core/services/DeviceType.h"
#include "core/services/Log.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/Error.h"
#include "platform/ras/RasConnectionTable.h"
#include "platform/ras/RasPhoneBook.h"
#include "platform/text/WideText.h"
#include "platform/ui/MessageBox.h"

using plat::ras::RasDialParams;
using plat::ras::RasEntry;
using plat::ras::RasPhoneBook;

namespace {

// The parameter is a local copy, so whatever NormalizeProtocolId writes through the pointer does
// not reach the caller.
bool isGprs(LONG protocolId) { return NormalizeProtocolId(&protocolId) == 3; }

}  // namespace

// Looks the handle up in the connection table and compares the entry name; a handle that is not
// found there gives FALSE.
BOOL IsOwnConnection(plat::ras::HRASCONN connection) {
    std::optional<plat::ras::RasConnectionRow> row = plat::ras::RasConnectionTable::find(connection);
    return row && row->entryName == kQVRConnectionEntry ? TRUE : FALSE;
}

void GetIPFromString(DWORD* address, const char16_t* text) {
    *address = 0;
    if (!text)
        return;
    DWORD parts[4] = {0, 0, 0, 0};
    const char16_t* p = text;
    for (int i = 0; i < 4 && *p; ++i) {
        DWORD value = 0;
        int digits = 0;
        while (*p && *p != u'.' && digits < 11) {
            if (*p >= u'0' && *p <= u'9')
                value = value * 10 + DWORD(*p - u'0');
            ++p;
            ++digits;
        }
        while (*p && *p != u'.')
            ++p;
        parts[i] = value & 0xFF;
        if (*p == u'.')
            ++p;
    }
    *address = (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
}

// Chooses the text to dial and copies it into the caller's buffer of kDialNumberChars characters.
// FALSE means a null argument or an empty number, which setQVRConnection reports as
// QVR_ENTRY_NO_NUMBER.
BOOL GetDialNumber(const ISP* isp, const PHONE* phone, const COUNTRY* country, LONG protocolId,
                   char16_t number[kDialNumberChars]) {
    if (!isp || !phone || !country || !number)
        return FALSE;
    std::u16string text;
    if (isGprs(protocolId)) {
        if (isNOrbitaSP()) {
            // Here the access point name travels inside the dial string, so an APN of internet
            // becomes ~GPRS!"internet". Quotes stored with the name are stripped first, otherwise
            // they would be doubled.
            std::u16string apn = StripQuotes(isp->apn);
            GetLog()->LogPrintf(u"APN:%s", apn.c_str());
            text = u"~GPRS!\"" + apn + u"\"";
        } else {
            text = u"*99***1#";
        }
    } else {
        // The home number applies only when the selected country is the provider's own; any other
        // country gets the number for dialling from abroad.
        text = DWORD(country->id) == isp->countryId ? std::u16string(isp->dialHome) : std::u16string(isp->dialAbroad);
    }
    plat::copyToField(number, kDialNumberChars, text);
    return !text.empty();
}

// Copies the stored credentials that belong to the protocol, one pair for GPRS and one for
// dial-up. It never asks the user, so any prompt has to come earlier, in SetUserPWDIfNeeded.
BOOL GetUserInfo(const ISP* isp, const PHONE* phone, LONG protocolId, RasDialParams* params) {
    if (!isp || !phone || !params)
        return FALSE;
    if (isGprs(protocolId)) {
        params->userName = isp->gprsUser;
        params->password = isp->gprsPassword;
    } else {
        params->userName = isp->dialUpUser;
        params->password = isp->dialUpPassword;
    }
    return TRUE;
}

// Replaces placeholder credentials in the caller's ISP record with what the user types. The change
// is made in memory only, and setQVRConnection must be given the same record to see it. FALSE
// means a missing record or a cancelled dialog; status may be null.
BOOL SetUserPWDIfNeeded(ISP* isp, const PHONE* phone, const PROTOCOL* protocol, DWORD* status) {
    LONG protocolId = protocol ? LONG(protocol->id) : -1;
    // With an override the ISP's own credentials are not used, so there is nothing to ask here;
    // setQVRConnection prompts itself if the override has no user name.
    if (isp && FindActiveOverride(isp->id, protocolId))
        return TRUE;
    if (!isp || !phone) {
        if (status)
            *status = QVR_ENTRY_BAD_ARGUMENT;
        return FALSE;
    }
    bool gprs = isGprs(protocolId);
    // These point into the ISP record itself, so the copies below change it. The capacities are
    // taken separately because a pointer no longer carries the array's size.
    char16_t* user = gprs ? isp->gprsUser : isp->dialUpUser;
    char16_t* password = gprs ? isp->gprsPassword : isp->dialUpPassword;
    size_t userCap = gprs ? std::size(isp->gprsUser) : std::size(isp->dialUpUser);
    size_t passCap = gprs ? std::size(isp->gprsPassword) : std::size(isp->dialUpPassword);
    // An opening parenthesis marks the stored name as a prompt, not a real name: "(your name)"
    // opens the dialog with that text as the hint, while "guest" is used as it is.
    if (std::u16string(user).find(u'(') != std::u16string::npos) {
        CUserPasswordDlg dlg;
        dlg.m_userHint = user;
        dlg.m_passwordHint = password;
        if (dlg.DoModal() != IDOK) {
            if (status)
                *status = QVR_STATUS_USER_CANCEL;
            return FALSE;
        }
        plat::copyToField(user, userCap, dlg.m_user);
        plat::copyToField(password, passCap, dlg.m_password);
    }
    return TRUE;
}

namespace {

// The Connection Manager entries of Pocket PC 2002 and 2003, written by the
// adapter library QVRUtil, which is loaded here when it is not loaded yet.
bool createConnectionManagerEntries() {
    if (!GetUtilModule() && !Load2002Module()) {
        // The system error is saved at once, before another call can overwrite it.
        g_dwLastError = plat::lastError();
        return false;
    }
    auto createConn = GetUtilModule()->function<PPC2002CreateConnFn>("PPC2002CreateConn");
    if (!createConn) {
        g_dwLastError = plat::lastError();
        return false;
    }
    HRESULT rc = createConn();
    // Any value other than 0 counts as a failure, including positive success codes such as
    // S_FALSE.
    if (rc != 0) {
        g_dwLastError = DWORD(rc);
        return false;
    }
    return true;
}

}  // namespace

// Gathers the number, modem and device configuration first and writes to the phone book only when
// all of them are there, so an early error return leaves the existing entry alone. The entry
// properties go in before the dial parameters, because the parameters are stored under an entry
// that must already exist.
DWORD setQVRConnection(const CONN_TYPE* connType, ISP* isp, PHONE* phone, COUNTRY* country, PROTOCOL* protocol,
                       BOOL plugAndPlay, const char16_t* simPin) {
    g_dwLastError = 0;
    if (!connType || !isp || !phone || !country)
        return QVR_ENTRY_BAD_ARGUMENT;
    LONG protocolId = protocol ? LONG(protocol->id) : -1;
    // Normalising may also change the local protocolId, and the calls below use that value.
    DWORD normalized = NormalizeProtocolId(&protocolId);
    OVERRIDE ov{};
    bool haveOverride = GetActiveOverride(isp, protocolId, &ov) != FALSE;
    RasEntry entry;
    // The override's number serves only protocols other than GPRS. For GPRS the number still comes
    // from GetDialNumber, even when an override is active.
    if (haveOverride && normalized != 3) {
        entry.localPhoneNumber = ov.dialNumber;
    } else {
        char16_t number[kDialNumberChars] = {};
        if (!GetDialNumber(isp, phone, country, protocolId, number))
            return QVR_ENTRY_NO_NUMBER;
        entry.localPhoneNumber = number;
    }
    if (entry.localPhoneNumber.empty())
        return QVR_ENTRY_NO_NUMBER;
    entry.netProtocols = plat::ras::RASNP_Ip;
    entry.framingProtocol = plat::ras::RASFP_Ppp;
    entry.deviceType = u"modem";

    std::u16string deviceName;
    modemNameFromConn(connType, plugAndPlay, &deviceName);
    if (deviceName.empty())
        return QVR_ENTRY_NO_MODEM;
    GetLog()->LogPrintf(u"DeviceName:%s", deviceName.c_str());

    TapiHelp::QVRVarData<TapiHelp::VARSTRING> config;
    std::u16string fullName;
    if (!GetDeviceConfigEx(deviceName, isp, phone, protocolId, connType, config, &fullName, plugAndPlay, simPin)) {
        g_dwLastError = plat::lastError();
        GetLog()->LogPrintf(u"error: %ld", static_cast<long>(g_dwLastError));
        return QVR_ENTRY_FAILED;
    }
    entry.deviceName = fullName;

    if (normalized == 3) {
        // Both name servers come from the same source: the override if it has a primary server,
        // otherwise the ISP record. With neither, the option stays off and the addresses are left
        // to the connection. An empty secondary server becomes address 0.
        if (haveOverride && ov.dnsPrimary[0] != 0) {
            GetIPFromString(&entry.ipAddrDns, ov.dnsPrimary);
            GetIPFromString(&entry.ipAddrDnsAlt, ov.dnsSecondary);
            entry.options |= plat::ras::RASEO_SpecificNameServers;
        } else if (isp->gprsDnsPrimary[0] != 0) {
            GetIPFromString(&entry.ipAddrDns, isp->gprsDnsPrimary);
            GetIPFromString(&entry.ipAddrDnsAlt, isp->gprsDnsSecondary);
            entry.options |= plat::ras::RASEO_SpecificNameServers;
        }
        WINS_CONFIG wins{};
        if (GetWINSConfig(&wins)) {
            GetIPFromString(&entry.ipAddrWins, wins.WINSp);
            GetIPFromString(&entry.ipAddrWinsAlt, wins.WINSs);
        }
    }
    SECURITY_CONFIG security{};
    // The three requirements are independent and are added to the options already set, so the name
    // server flag from above survives.
    if (GetSecurityConfig(&security) && security.Active) {
        if (security.ReqEncryption)
            entry.options |= plat::ras::RASEO_RequireEncryptedPw;
        if (security.ReqMEncryption)
            entry.options |= plat::ras::RASEO_RequireMsEncryptedPw;
        if (security.ReqDEncryption)
            entry.options |= plat::ras::RASEO_RequireDataEncryption;
    }
    const uint8_t* buffer = reinterpret_cast<const uint8_t*>(config.get());
    DWORD ppc = QVRGetPPCType();
    // These two platforms get only the string part of the VARSTRING, the others the whole
    // structure. With an offset of 24 and a size of 100, bytes 24 to 123 are copied.
    if (ppc == kPPC2002 || ppc == kPPC2003) {
        if (!createConnectionManagerEntries())
            return QVR_ENTRY_FAILED;
        const TapiHelp::VARSTRING* v = config.get();
        entry.deviceInfo.assign(buffer + v->dwStringOffset, buffer + v->dwStringOffset + v->dwStringSize);
    } else {
        entry.deviceInfo.assign(buffer, buffer + config.totalSize());
    }
    DWORD rc = RasPhoneBook::setEntryProperties(kQVRConnectionEntry, entry);
    if (rc != 0) {
        g_dwLastError = rc;
        return QVR_ENTRY_FAILED;
    }

    RasDialParams params;
    params.entryName = kQVRConnectionEntry;
    if (haveOverride) {
        params.userName = normalized == 3 ? ov.gprsUser : ov.dialUpUser;
        params.password = normalized == 3 ? ov.gprsPassword : ov.dialUpPassword;
        // An override without a user name is completed by the user. Cancelling returns
        // QVR_ENTRY_FAILED, although the entry properties have already been written by then.
        if (params.userName.empty()) {
            CUserPasswordDlg dlg;
            dlg.m_userHint = u"Username";
            dlg.m_passwordHint = u"Password";
            if (dlg.DoModal() != IDOK) {
                TapiHelp::SetDialLocation();
                return QVR_ENTRY_FAILED;
            }
            params.userName = dlg.m_user;
            params.password = dlg.m_password;
        }
    } else {
        GetUserInfo(isp, phone, protocolId, &params);
    }
    // DialQVR later reads these parameters back from the phone book under the same entry name.
    rc = RasPhoneBook::setEntryDialParams(params, false);
    TapiHelp::SetDialLocation();
    if (rc != 0) {
        g_dwLastError = rc;
        return QVR_ENTRY_FAILED;
    }
    // The result is ignored on purpose of the return value: a VPN entry that cannot be built does
    // not make the dial-up entry fail, and CreateQVRVPNEntry shows its own messages.
    CreateQVRVPNEntry();
    return QVR_ENTRY_OK;
}

// Replaces the VPN entry with one built from the current settings. Missing or inactive settings
// count as success and leave the phone book unchanged.
BOOL CreateQVRVPNEntry() {
    VPN_CONFIG vpn{};
    if (!GetVPNConfig(&vpn) || vpn.Active == 0)
        return TRUE;
    DWORD rc = RasPhoneBook::validateEntryName(kQVRVPNEntry);
    if (rc == plat::ras::RAS_ERROR_ALREADY_EXISTS) {
        // One deletion; an entry that is still there afterwards cannot be
        // replaced, and the build stops instead of trying for ever.
        RasPhoneBook::deleteEntry(kQVRVPNEntry);
        // The name is validated again because the deletion's own result is not looked at; this
        // second check decides whether the old entry is gone.
        rc = RasPhoneBook::validateEntryName(kQVRVPNEntry);
        if (rc == plat::ras::RAS_ERROR_ALREADY_EXISTS) {
            plat::ui::messageBox(u"Error in RasDeleteEntry", u"", plat::ui::MB_OK);
            return FALSE;
        }
    }
    if (rc == plat::ras::RAS_ERROR_INVALID_NAME)
        plat::ui::messageBox(u"Error ERROR_INVALID_NAME in RasValidateEntryName", u"", plat::ui::MB_OK);
    RasEntry entry;
    if (RasPhoneBook::getEntryProperties(u"", &entry) != 0)
        plat::ui::messageBox(u"Error in RasGetEntryProperties", u"", plat::ui::MB_OK);
    entry.localPhoneNumber = vpn.VPNhost;
    entry.netProtocols = plat::ras::RASNP_Ip;
    entry.framingProtocol = plat::ras::RASFP_Ppp;
    entry.deviceType = u"vpn";
    entry.deviceName = u"RAS VPN Line 0";
    // The entry started from properties fetched from the phone book, so the X.25 fields are
    // emptied explicitly instead of being carried over.
    entry.x25PadType.clear();
    entry.x25Address.clear();
    entry.x25Facilities.clear();
    entry.x25UserData.clear();
    // Without a primary server neither the option nor the addresses are touched.
    if (vpn.VPNp[0] != 0) {
        entry.options |= plat::ras::RASEO_SpecificNameServers;
        GetIPFromString(&entry.ipAddrDns, vpn.VPNp);
        GetIPFromString(&entry.ipAddrDnsAlt, vpn.VPNs);
    }
    if (RasPhoneBook::setEntryProperties(kQVRVPNEntry, entry) != 0) {
        plat::ui::messageBox(u"Error in RasSetEntryProperties", u"", plat::ui::MB_OK);
        return FALSE;
    }
    RasDialParams params;
    params.entryName = kQVRVPNEntry;
    params.userName = vpn.VPNusername;
    params.password = vpn.VPNpassword;
    if (RasPhoneBook::setEntryDialParams(params, false) != 0) {
        plat::ui::messageBox(u"Error in RasSetEntryDialParams", u"", plat::ui::MB_OK);
        return FALSE;
    }
    return TRUE;
}

// Resolves the selection one record at a time and stops at the first that is missing or
// unreadable, with the reason in *status. Only when every record is loaded and the credentials are
// settled is the entry written.
BOOL AddConnection(DWORD* status, HWND owner) {
    (void)owner;
    g_dwLastError = 0;
    if (!status)
        return FALSE;
    *status = 0;
    CURRENT_SELECTION selection{};
    if (!ReadCurrentSelection(&selection)) {
        *status = QVR_ENTRY_NO_SELECTION;
        return FALSE;
    }
    CQVRDatabase db;
    // The selection holds ids, while the Get calls take positions. Find translates between them,
    // and a negative position means that the id is not in the database.
    auto indexOf = [&](LONG id, CONN_ELEM kind) { return LONG(db.Find(DWORD(id), kind)); };
    ISP isp{};
    PHONE phone{};
    COUNTRY country{};
    CONN_TYPE connType{};
    PROTOCOL protocol{};
    LONG i = indexOf(selection.ISPId, ELEM_ISP);
    if (i < 0) {
        *status = QVR_ENTRY_NO_ISP;
        return FALSE;
    }
    if (!db.GetISP(&isp, i, 1)) {
        *status = QVR_ENTRY_FAILED;
        return FALSE;
    }
    if ((i = indexOf(selection.PHONEId, ELEM_PHONE)) < 0) {
        *status = QVR_ENTRY_NO_PHONE;
        return FALSE;
    }
    if (!db.GetPhone(&phone, i, 1)) {
        *status = QVR_ENTRY_FAILED;
        return FALSE;
    }
    if ((i = indexOf(selection.COUNTRYId, ELEM_COUNTRY)) < 0) {
        *status = QVR_ENTRY_NO_COUNTRY;
        return FALSE;
    }
    if (!db.GetCountry(&country, i, 1)) {
        *status = QVR_ENTRY_FAILED;
        return FALSE;
    }
    BOOL plugAndPlay = FALSE;
    std::u16string simPin;
    bool needPin = false;
    if ((i = indexOf(selection.CONN_TYPEId, ELEM_CONN_TYPE)) < 0) {
        std::u16string pnpName;
        DWORD pnpId = 0;
        // A connection type missing from the database is accepted only if the selection carries
        // the plug and play code and such a modem is present. The record is then made up in memory
        // from the modem's name.
        if (DWORD(selection.CONN_TYPEId) != TapiHelp::kPnPModemCode || !TapiHelp::Modems::hasPnP(&pnpName, &pnpId)) {
            *status = QVR_ENTRY_NO_CONN_TYPE;
            return FALSE;
        }
        plat::copyToField(connType.name, std::size(connType.name), pnpName);
        connType.id = TapiHelp::kPnPModemCode;
        connType.deviceCode = TapiHelp::kPnPModemCode;
        plugAndPlay = TRUE;
        if (RTMModemSimLocked()) {
            needPin = true;
            // A PIN entered earlier is used first, so the user is asked only when none is at hand.
            simPin = TakeLastEnteredPin();
            if (simPin.empty()) {
                CSimPinDlg dlg;
                if (dlg.DoModal() != IDOK) {
                    *status = QVR_STATUS_USER_CANCEL;
                    return FALSE;
                }
                simPin = dlg.m_pin;
            }
        }
    } else if (!db.GetConnType(&connType, i, 1)) {
        *status = QVR_ENTRY_FAILED;
        return FALSE;
    }
    if ((i = indexOf(selection.PROTOCOLId, ELEM_PROTOCOL)) < 0) {
        *status = QVR_ENTRY_NO_CONN_TYPE;
        return FALSE;
    }
    if (!db.GetProtocol(&protocol, i, 1)) {
        *status = QVR_ENTRY_FAILED;
        return FALSE;
    }
    // This must come before setQVRConnection, which reads the credentials from the same isp
    // record.
    if (!SetUserPWDIfNeeded(&isp, &phone, &protocol, status))
        return FALSE;
    *status =
        setQVRConnection(&connType, &isp, &phone, &country, &protocol, plugAndPlay, needPin ? simPin.c_str() : nullptr);
    return *status == 0 ? TRUE : FALSE;
}

namespace {

// The Palm-format import hands the records of its new selection to this
// builder. It is installed when QVR_DLL is loaded, so every program and test
// that links or loads the library hands over to it.
[[maybe_unused]] const bool g_dialUpEntryBuilderInstalled = (setDialUpEntryBuilder(&setQVRConnection), true);

}  // namespace
