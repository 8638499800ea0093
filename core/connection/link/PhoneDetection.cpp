/*
 * Finds out by AT commands which phone is attached, which network it is registered on and whose
 * SIM it holds, and looks each of them up in the connection database. DetectPhone runs the steps
 * in order: open the port, selectPhone, getNetworkFromPhone, getSIM, then ROamSettingsImpl with
 * the results. Each step returns 0 to go on; any other value stops the detection and becomes the
 * caller's status. Questions and messages go through LinkPrompts. The card modem and the phone
 * edition skip steps that do not apply to them.
 */
#include "core/connection/link/PhoneDetection.h"

#include <new>
#include <optional>
#include <vector>

#include "core/connection/DisableLists.h"
#include "core/connection/RecordText.h"
#include "core/connection/link/AtReply.h"
#include "core/connection/link/NetworkReplies.h"
#include "core/connection/link/RoamingDecision.h"
#include "core/connection/link/SimCheck.h"
#include "core/connection/modules/OperatorPhoneCalls.h"
#include "core/services/DeviceType.h"
#include "core/services/Language.h"
#include "core/services/Log.h"
#include "core/services/Resources.h"
#include "platform/clock/DeviceClock.h"
#include "platform/registry/RegistryKey.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr UINT IDS_SIM_SELECTION_CORRECT = 50;
constexpr UINT IDS_CHANGE_SIM_SETTINGS = 52;
constexpr UINT IDS_NO_MANUFACTURER = 54;
constexpr UINT IDS_NO_MODEL = 55;
constexpr UINT IDS_NETWORK_UNKNOWN = 57;
constexpr UINT IDS_COUNTRY_UNKNOWN = 58;
constexpr UINT IDS_NO_NETWORK = 60;
constexpr UINT IDS_SIM_UNDETERMINED = 61;
constexpr UINT IDS_NO_IMSI = 62;
constexpr UINT IDS_SIM_NETWORK_UNKNOWN = 63;
constexpr UINT IDS_SIM_COUNTRY_UNKNOWN = 64;
constexpr UINT IDS_NO_ROAM_STATUS = 65;
constexpr UINT IDS_PHONE_ROAMING = 66;
constexpr UINT IDS_NEW_NETWORK = 86;

constexpr char16_t kRoamingDisabled[] = u"Roaming is currently disabled. Please contact your admin.";
// The card modem needs a while after power-up, and any phone a while after
// its SIM was unlocked, before it names its network.
constexpr uint64_t kRegistrationWaitMs = 60000;
// Tells a registered answer from an empty one by length, counted in reply text. COPS: 0 with
// \r\n\r\nOK\r\n behind it is 7 + 14 = 21 characters, too short; COPS: 0,2,"23201" with the same
// ending is 17 + 14 = 31.
constexpr size_t kRegisteredCopsMinLength = 23;
constexpr uint32_t kRegistrationRetryMs = 500;

// The reply from "COPS:" (or its start) to its end.
size_t copsTailLength(const std::u16string& reply) {
    // The colon keeps the search from stopping at an echoed AT+COPS? command.
    size_t at = reply.find(u"COPS:");
    return at == std::u16string::npos ? reply.size() : reply.size() - at;
}

// Asks for the operator in numeric form until one is named or the time is up. It reports neither
// outcome: the caller queries the network again and handles a missing one there. The time is
// checked after the query, so at least one query is sent, and pump keeps the person's windows
// alive between rounds.
void waitForRegistration(PortHandle port, LinkWait& progress) {
    const uint64_t start = plat::DeviceClock::nowMs();
    std::u16string reply;
    for (;;) {
        sendAT(port, u"AT+COPS=3,2\r", reply, FALSE);
        sendAT(port, u"AT+COPS?\r", reply, TRUE);
        if (copsTailLength(reply) >= kRegisteredCopsMinLength)
            return;
        if (plat::DeviceClock::nowMs() - start >= kRegistrationWaitMs)
            return;
        progress.pump();
        plat::DeviceClock::sleepMs(kRegistrationRetryMs);
    }
}

BOOL askYesNo(LinkPrompts& prompts, UINT stringId) {
    // Any answer other than Yes, such as a closed box, counts as No.
    return prompts.message(stringId, plat::ui::MB_YESNO) == IDYES ? TRUE : FALSE;
}

}  // namespace

void savePhoneNetID(const DWORD* id) {
    GetLog()->LogPrintf(u"id = %lu", static_cast<unsigned long>(*id));
    // When the key cannot be opened or created, nothing is stored and the caller is not told.
    if (auto key = plat::RegistryKey::create(plat::Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection"))
        key->setDword(u"PhoneNetwork", *id);
}

// Matches the phone's maker and model texts against the names in the database and asks the person
// unless exactly one phone fits. AT+GMI and AT+GMM must succeed; AT+CGMI and AT+CGMM only add a
// second spelling, and their results are not checked. On a nonzero return *phoneId and *phone are
// unchanged.
LONG selectPhone(PortHandle port, DWORD* phoneId, PHONE* phone, CQVRDatabase* db, LinkPrompts& prompts) {
    LogScope scope(u"selectPhone");
    std::unique_ptr<LinkWait> cursor = prompts.waitCursor();
    std::u16string reply;
    LONG rc = sendAT(port, u"AT+GMI\r", reply, IDS_NO_MANUFACTURER, TRUE, prompts);
    if (rc != 0)
        return rc;
    // The maker is cut at its first blank, so "ACME Mobile Phones" leaves ACME; the model below
    // keeps its blanks, since they can be part of its name.
    std::u16string gmi = CleanIdentText(StripEcho(reply, u"GMI:", TRUE));
    sendAT(port, u"AT+CGMI\r", reply, IDS_NO_MANUFACTURER, FALSE, prompts);
    std::u16string cgmi = CleanIdentText(StripEcho(reply, u"CGMI:", TRUE));
    rc = sendAT(port, u"AT+GMM\r", reply, IDS_NO_MODEL, TRUE, prompts);
    if (rc != 0)
        return rc;
    std::u16string gmm = CleanIdentText(StripEcho(reply, u"GMM:", FALSE));
    sendAT(port, u"AT+CGMM\r", reply, IDS_NO_MODEL, FALSE, prompts);
    std::u16string cgmm = CleanIdentText(StripEcho(reply, u"CGMM:", FALSE));
    GetLog()->LogPrintf(u"gmm:%s gmi:%s cgmm: %s cgmi: %s", gmm.c_str(), gmi.c_str(), cgmm.c_str(), cgmi.c_str());

    const std::u16string maker = gmi.empty() ? cgmi : gmi;
    std::vector<WORD> makerList;
    std::vector<WORD> modelList;
    std::vector<PHONE> records;
    WORD count = db->GetRecordCount(ELEM_PHONE);
    // An unavailable count is a special value, not a number of records. Taken as 0, it leaves the
    // lists empty and leads to the question below.
    if (count == CQVRDatabase::kCountUnavailable)
        count = 0;
    if (!maker.empty()) {
        for (WORD i = 0; i < count; ++i) {
            PHONE record{};
            if (!db->GetPhone(&record, i, 1))
                continue;
            std::u16string name = recordText(record.name);
            // The first word is tried as well because a longer maker text may hold only that:
            // "AcmeMobile" and "Acme X100" do not contain each other, but "acme" occurs in
            // "acmemobile".
            if (IdentTextsMatch(maker, name) || IdentTextsMatch(maker, FirstWord(name))) {
                makerList.push_back(i);
                records.push_back(record);
            }
        }
    }
    // A phone that matches moves from makerList to modelList, so the second model text cannot add
    // it twice. The second pass looks at the phones left over and may add more matches to those of
    // the first.
    for (const std::u16string* model : {&cgmm, &gmm}) {
        if (model->empty())
            continue;
        GetLog()->LogPrintf(u"matching: %s", model->c_str());
        for (size_t k = 0; k < makerList.size();) {
            if (IdentTextsMatch(*model, recordText(records[k].name))) {
                modelList.push_back(makerList[k]);
                // makerList and records run in parallel and must lose the same element. `k` stays,
                // as the next element has moved into its place.
                makerList.erase(makerList.begin() + std::ptrdiff_t(k));
                records.erase(records.begin() + std::ptrdiff_t(k));
            } else {
                ++k;
            }
        }
    }
    GetLog()->LogPrintf(u"sizes: %d %d", int(makerList.size()), int(modelList.size()));
    // The lists hold record positions, not phone ids, so the record is read again for its id. If
    // that fails, the person is asked after all.
    if (modelList.size() == 1) {
        PHONE chosen{};
        if (db->GetPhone(&chosen, modelList.front(), 1)) {
            *phoneId = chosen.id;
            *phone = chosen;
            GetLog()->LogPrintf(u"selected phone: %d", int(chosen.id));
            return 0;
        }
    }
    // The wait cursor must be gone before the person is asked to choose.
    cursor.reset();
    LONG chosen = -1;
    // Offers the model matches if there are several, else the phones of the maker. With no match
    // at all the list is empty, which stands for every phone.
    if (!prompts.phone(modelList.empty() ? makerList : modelList, &chosen) || chosen == -1)
        return -1;
    *phoneId = DWORD(chosen);
    GetLog()->LogPrintf(u"selphone:%d", int(chosen));
    ReadPhoneById(db, *phoneId, phone);
    return 0;
}

// Gets the code and name of the current network, from the phone edition's own calls or by AT
// commands, and finds its provider and country in the database. *newNetwork is only ever set to
// TRUE here, so the caller has to clear it first. On failure the out values may be partly filled.
LONG getNetworkFromPhone(PortHandle port, DWORD* ispId, DWORD* countryId, CQVRDatabase* db, ISP* isp, COUNTRY* country,
                         BOOL* newNetwork, BOOL awaitRegistration, LinkPrompts& prompts) {
    LogScope scope(u"getNetworkFromPhone");
    std::u16string code;
    std::u16string name;
    std::u16string reply;
    if (isNOrbitaSP()) {
        LONG rc = ZolGetNet(&code, &name);
        GetLog()->LogPrintf(u"got net from sp: %s", code.c_str());
        if (rc != 0)
            return rc;
    } else {
        std::unique_ptr<LinkWait> progress = prompts.networkWait();
        // Waiting is needed only where the phone may still be registering: after its SIM was just
        // unlocked, or with the card modem.
        if (awaitRegistration || isRTMModem(nullptr))
            waitForRegistration(port, *progress);
        // Format 0 asks for the operator's name, format 2 for its number. The name is only shown
        // and offered for a new record, so a failure falls back to a standard text. HasLetter
        // turns away phones that answer with digits even in the name format.
        sendAT(port, u"AT+COPS=3,0\r", reply, IDS_NO_NETWORK, FALSE, prompts);
        if (sendAT(port, u"AT+COPS?\r", reply, IDS_NO_NETWORK, TRUE, prompts) != 0 || !ParseCops(reply, &name) ||
            !HasLetter(name))
            name = LoadLocalString(IDS_NEW_NETWORK);
        // The number decides the lookup, so a failure ends the detection here. `reply` now holds
        // the numeric answer, which the error message for a short code shows as details.
        LONG rc = sendAT(port, u"AT+COPS=3,2\r", reply, IDS_NO_NETWORK, FALSE, prompts);
        if (rc == 0)
            rc = sendAT(port, u"AT+COPS?\r", reply, IDS_NO_NETWORK, TRUE, prompts);
        if (rc != 0)
            return rc;
        // The value of +COPS: 0,2,"23201" gives the code 23201.
        code = OperatorCodeFromCops(StripEcho(reply, u"COPS:", FALSE));
        // Ends the wait before any of the messages or questions below can open.
        progress.reset();
        GetLog()->LogPrintf(u"COPS:%s", code.c_str());
    }
    // A country code of three digits and a network code of two or three make at least five. This
    // also catches the empty code of a phone that is not registered.
    if (code.size() <= 4) {
        prompts.error(IDS_NO_NETWORK, reply);
        return -1;
    }
    bool found = db->findISPWithIMSI(code, ispId, isp);
    // The substitute is tried only after the code itself was not found, so a database that knows
    // the code keeps its own record. From here on the country lookup uses the substitute too.
    if (!found && IsSubstitutedNetworkCode(code)) {
        code = kSubstituteNetworkCode;
        found = db->findISPWithIMSI(code, ispId, isp);
    }
    if (!found) {
        // The user may add the network the database lacks.
        GetLog()->LogPrintf(u"unknown network: %s %s", code.c_str(), name.c_str());
        if (prompts.addNetwork(code, name))
            found = db->findISPWithIMSI(code, ispId, isp);
        if (!found) {
            prompts.error(IDS_NETWORK_UNKNOWN, code);
            return -1;
        }
        if (newNetwork)
            *newNetwork = TRUE;
    }
    GetLog()->LogPrintf(u"registered networkid: %d", int(*ispId));
    if (!db->findCountryWithIMSI(code, countryId, country)) {
        prompts.error(IDS_COUNTRY_UNKNOWN, code);
        return -1;
    }
    GetLog()->LogPrintf(u"registered countryid: %d", int(*countryId));
    return 0;
}

namespace {

// The selected SIM provider's record; a missing one leaves it empty.
void readSimIsp(CQVRDatabase* db, LONG simIspId, ISP* simIsp) {
    // A negative id means that no provider is selected. Clearing the record keeps data of an
    // earlier one from being taken for the SIM's.
    if (simIspId < 0 || !ReadIspById(db, DWORD(simIspId), simIsp))
        *simIsp = ISP{};
}

// A phone that cannot report the SIM's IMSI: the SIM comes from its
// registration state or from the user's selection.
LONG simFromRegistration(PortHandle port, CQVRDatabase* db, const PHONE* phone, const ISP* networkIsp, LONG* simIspId,
                         ISP* simIsp, LinkPrompts& prompts) {
    // Without registration reports only the person can confirm the selected SIM. A No leads to the
    // hint to change the setting and ends the detection.
    if (phone->reportsRegistration == 0) {
        if (askYesNo(prompts, IDS_SIM_UNDETERMINED)) {
            readSimIsp(db, *simIspId, simIsp);
            return 0;
        }
        prompts.message(IDS_CHANGE_SIM_SETTINGS, 0);
        return -1;
    }
    std::u16string reply;
    LONG rc = sendAT(port, u"AT+CREG?\r", reply, IDS_NO_ROAM_STATUS, TRUE, prompts);
    if (rc != 0)
        return rc;
    std::u16string value = StripEcho(reply, u"CREG:", FALSE);
    GetLog()->LogPrintf(u"creg=%s", value.c_str());
    char16_t state = RegistrationStateFromCreg(value);
    // State 1 is registration in the home network, so the SIM belongs to the provider of the
    // network and replaces whatever was selected.
    if (state == u'1') {
        GetLog()->LogPrintf(u"phone is not roaming, set sim to network");
        *simIspId = LONG(networkIsp->id);
        *simIsp = *networkIsp;
        return 0;
    }
    // State 5 is registration while roaming, which contradicts a selected SIM of this same
    // network. With a different SIM selected, the person confirms the selection, because the phone
    // cannot name the SIM.
    if (state == u'5') {
        if (*simIspId == LONG(networkIsp->id)) {
            prompts.message(IDS_PHONE_ROAMING, 0);
            return -1;
        }
        if (askYesNo(prompts, IDS_SIM_SELECTION_CORRECT)) {
            readSimIsp(db, *simIspId, simIsp);
            return 0;
        }
        prompts.message(IDS_CHANGE_SIM_SETTINGS, 0);
        return -1;
    }
    // Other states, including the 0 for a value that could not be read, do not tell whose SIM it
    // is.
    prompts.error(IDS_NO_ROAM_STATUS, reply);
    return -1;
}

}  // namespace

// Finds the SIM's provider, preferably from its IMSI. On entry *simIspId holds the provider
// selected so far, which the path without an IMSI relies on.
LONG getSIM(PortHandle port, CQVRDatabase* db, const PHONE* phone, const ISP* networkIsp, LONG* simIspId, ISP* simIsp,
            DWORD* simCountryId, COUNTRY* simCountry, LinkPrompts& prompts) {
    LogScope scope(u"getSIM");
    const bool phoneEdition = isNOrbitaSP();
    // The card modem and the phone edition use the IMSI whatever the phone record says. The
    // registration path leaves the SIM's country values as the caller set them.
    if (phone->reportsImsi == 0 && !isRTMModem(nullptr) && !phoneEdition)
        return simFromRegistration(port, db, phone, networkIsp, simIspId, simIsp, prompts);

    std::u16string imsi;
    if (phoneEdition) {
        LONG rc = ZolGetSim(&imsi);
        GetLog()->LogPrintf(u"got SIM from sp: %s", imsi.c_str());
        if (rc != 0)
            return rc;
    } else {
        std::u16string reply;
        LONG rc = sendAT(port, u"AT+CIMI\r", reply, IDS_NO_IMSI, TRUE, prompts);
        if (rc != 0)
            return rc;
        imsi = StripEcho(reply, u"CIMI:", TRUE);
    }
    std::vector<WORD> candidates;
    // An IMSI begins with the country and network code, so one lookup serves both a full IMSI and
    // the bare code put in its place below.
    db->findISPWithIMSI(imsi, candidates);
    if (candidates.empty() && IsSubstitutedNetworkCode(imsi)) {
        // The whole IMSI is replaced by the five-digit code, and the country lookup then uses
        // that.
        imsi = kSubstituteNetworkCode;
        db->findISPWithIMSI(imsi, candidates);
    }
    if (candidates.empty()) {
        prompts.error(IDS_SIM_NETWORK_UNKNOWN, u"");
        return -1;
    }
    if (!db->findCountryWithIMSI(imsi, simCountryId, simCountry)) {
        prompts.error(IDS_SIM_COUNTRY_UNKNOWN, u"");
        return -1;
    }
    // Several providers can share one network code; then only the person can tell which one issued
    // the SIM.
    if (candidates.size() == 1) {
        *simIspId = LONG(candidates.front());
    } else {
        LONG chosen = -1;
        if (!prompts.provider(std::vector<DWORD>(candidates.begin(), candidates.end()), &chosen) || chosen == -1)
            return -1;
        *simIspId = chosen;
    }
    if (!ReadIspById(db, DWORD(*simIspId), simIsp))
        return -1;
    GetLog()->LogPrintf(u"SIM: %d %s %s", int(*simIspId), recordText(simIsp->name).c_str(),
                        recordText(simIsp->mccMnc).c_str());
    return 0;
}

// Works on a copy of the selection and hands both the original and the copy to ROamSettingsImpl at
// the end, so a step that fails before that leaves the caller's selection untouched. The steps'
// result of -1 appears in *status as 0xFFFFFFFF.
BOOL DetectPhone(CURRENT_SELECTION* selection, DWORD* status, BOOL* newNetwork, LinkPrompts& prompts) {
    LogScope scope(u"DetectPhone");
    DWORD statusStore = 0;
    if (!status)
        status = &statusStore;
    BOOL newNetworkStore = FALSE;
    if (!newNetwork)
        newNetwork = &newNetworkStore;
    *status = 0;
    *newNetwork = FALSE;
    try {
        const bool cardModem = isRTMModem(nullptr);
        const bool phoneEdition = isNOrbitaSP();
        CURRENT_SELECTION detected = *selection;
        PortHandle port = kPortClosed;
        BOOL simUnlocked = FALSE;
        // Closes the port on every way out, including a failed initSerial and an exception. As it
        // lives inside the try block, the port is closed before the out-of-memory message opens.
        struct Closer {
            PortHandle* port;
            ~Closer() { PortClose(port); }
        } closer{&port};

        if (!phoneEdition) {
            DWORD connType = DWORD(detected.CONN_TYPEId);
            *status = initSerial(&port, &connType, TRUE, prompts, &simUnlocked);
            // initSerial can change the connection type through its pointer, so the type is taken
            // back before the status is checked.
            detected.CONN_TYPEId = LONG(connType);
            if (*status != 0)
                return FALSE;
        }
        CQVRDatabase db;
        PHONE phone{};
        // Only a separate phone has to be identified. The card modem and the phone edition keep
        // the phone of the current selection, whose record is read below.
        if (!phoneEdition && !cardModem) {
            DWORD phoneId = 0;
            LONG rc = selectPhone(port, &phoneId, &phone, &db, prompts);
            *status = DWORD(rc);
            if (rc != 0)
                return FALSE;
            detected.PHONEId = LONG(phoneId);
        }
        ReadPhoneById(&db, DWORD(detected.PHONEId), &phone);
        GetLog()->LogPrintf(u"selected phone:%s", recordText(phone.name).c_str());

        DWORD networkId = 0;
        DWORD countryId = 0;
        ISP networkIsp{};
        COUNTRY country{};
        // simUnlocked comes from initSerial and makes the network step wait for the registration.
        LONG rc = getNetworkFromPhone(port, &networkId, &countryId, &db, &networkIsp, &country, newNetwork, simUnlocked,
                                      prompts);
        *status = DWORD(rc);
        if (rc != 0)
            return FALSE;
        detected.ISPId = LONG(networkId);
        detected.COUNTRYId = LONG(countryId);
        detected.PhoneNetwork = detected.ISPId;
        GetLog()->LogPrintf(u"current net/country: %s %s", recordText(networkIsp.name).c_str(),
                            recordText(country.name).c_str());

        ISP simIsp{};
        DWORD simCountryId = 0;
        COUNTRY simCountry{};
        // SIMId goes in as the provider selected so far and comes out as the one found.
        rc = getSIM(port, &db, &phone, &networkIsp, &detected.SIMId, &simIsp, &simCountryId, &simCountry, prompts);
        if (rc != 0) {
            *status = DWORD(rc);
            return FALSE;
        }
        // A SIM from a provider other than the network's would roam. *status is still 0 at this
        // point, so callers must go by the return value and not by the status alone.
        if (IsRoamingDisabled() && simIsp.id != networkIsp.id) {
            prompts.notice(kRoamingDisabled);
            return FALSE;
        }
        rc = ROamSettingsImpl(port, &db, selection, &detected, &networkIsp, &simIsp, &phone, FALSE, prompts);
        *status = DWORD(rc);
        return rc == 0 ? TRUE : FALSE;
    } catch (const std::bad_alloc&) {
        prompts.message(IDS_OUT_OF_MEMORY, 0);
        return FALSE;
    }
}
