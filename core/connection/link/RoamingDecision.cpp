/*
 * Decides which provider and protocol a selection should use, given the attached phone, its SIM
 * and the network it is registered in. ROamSettingsImpl holds the decision and tells apart being
 * at home, roaming within the SIM's country and roaming abroad. It leans on setNewProtocol to
 * settle a protocol, BuildRoamingChoices to list what can be offered abroad and setPhoneNetwork to
 * move the phone to another network. RoamSettings runs the same decision as a check on a stored
 * selection, without touching the phone. Records come from CQVRDatabase, and questions to the user
 * go through LinkPrompts.
 */
#include "core/connection/link/RoamingDecision.h"

#include <algorithm>
#include <new>

#include "core/connection/DisableLists.h"
#include "core/connection/RecordText.h"
#include "core/connection/link/PhoneDetection.h"
#include "core/connection/link/SimCheck.h"
#include "core/connection/modules/OperatorPhoneCalls.h"
#include "core/services/DeviceType.h"
#include "core/services/Language.h"
#include "core/services/Log.h"
#include "core/services/Resources.h"
#include "platform/text/Format.h"

namespace {

constexpr UINT IDS_ROAMING_LOCALLY = 67;
constexpr UINT IDS_NO_DATA_ROAMING = 68;
constexpr UINT IDS_NO_POSITIVE_ROAMING = 69;
constexpr UINT IDS_NETWORK_FIXED = 70;
constexpr UINT IDS_NO_SHARED_PROTOCOL = 71;
constexpr UINT IDS_NO_ROAMING_SUGGESTIONS = 72;

// These ids also serve as shift counts in MaskOffersProtocol, and PhoneSupportsProtocol relies on
// them being the range 1 to 3.
constexpr DWORD kGsm = 1;
constexpr DWORD kHscsd = 2;
constexpr DWORD kGprs = 3;
constexpr char16_t kOperatorPhoneName[] = u"N-Orbita ZOL";

bool allDigits(const std::u16string& code) {
    // The empty test is needed because all_of is true for an empty range.
    return !code.empty() && std::all_of(code.begin(), code.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

BOOL ReadIspById(CQVRDatabase* db, DWORD ispId, ISP* isp) {
    // The signed cast turns a failed lookup into a negative number; record 0 is valid.
    LONG rec = LONG(db->Find(ispId, ELEM_ISP));
    return rec >= 0 && db->GetISP(isp, rec, 1) ? TRUE : FALSE;
}

BOOL ReadPhoneById(CQVRDatabase* db, DWORD phoneId, PHONE* phone) {
    LONG rec = LONG(db->Find(phoneId, ELEM_PHONE));
    return rec >= 0 && db->GetPhone(phone, rec, 1) ? TRUE : FALSE;
}

// Protocol n is bit 0x100 >> n, so id 1 is 0x80, 2 is 0x40 and 3 is 0x20; a mask of 0xA0 offers 1
// and 3. The upper bound also keeps the shift count small.
bool MaskOffersProtocol(DWORD mask, DWORD protocol) { return protocol <= 4 && (mask & (0x100u >> protocol)) != 0; }

// Narrower than the mask test: ids 0 and 4 are refused even if their bit is set.
BOOL PhoneSupportsProtocol(WORD phoneMask, DWORD protocol) {
    return protocol >= kGsm && protocol <= kGprs && MaskOffersProtocol(phoneMask, protocol) ? TRUE : FALSE;
}

// Collects the protocols that provider and phone both offer and that are not disabled for this
// provider in its country. The caller's array needs room for as many entries as there are protocol
// records, as there is no bound check here.
DWORD GetProtocolIntersectList(const ISP* isp, const PHONE* phone, DWORD* protocols) {
    CQVRDatabase db;
    WORD count = db.GetRecordCount(ELEM_PROTOCOL);
    if (count == CQVRDatabase::kCountUnavailable)
        return 0;
    DWORD n = 0;
    for (WORD i = 0; i < count; ++i) {
        PROTOCOL record{};
        if (!db.GetProtocol(&record, i, 0))
            continue;
        if (MaskOffersProtocol(isp->protocols, record.id) && MaskOffersProtocol(phone->protocols, record.id) &&
            !IsProtocolDisabled(isp->countryId, isp->id, record.id))
            protocols[n++] = record.id;
    }
    return n;
}

// Returns 1 when a record allows data roaming, -1 when it denies it and 0 when no record covers
// the combination. The first match decides.
int canRoamHere(CQVRDatabase* db, DWORD simIspId, DWORD visitedIspId, DWORD protocol) {
    WORD count = db->GetRecordCount(ELEM_ROAMING);
    if (count == CQVRDatabase::kCountUnavailable)
        count = 0;
    GetLog()->LogPrintf(u"roam count = %d sim:%d isp: %d protocol: %d", int(count), int(simIspId), int(visitedIspId),
                        int(protocol));
    for (WORD i = 0; i < count; ++i) {
        ROAMING r{};
        if (!db->GetRoaming(&r, i, 1))
            continue;
        if (r.homeIspId == simIspId && r.visitedIspId == visitedIspId && r.protocolId == protocol) {
            GetLog()->LogPrintf(u"matched roam %d %d %d", int(r.homeIspId), int(r.visitedIspId), int(r.protocolId));
            return r.dataRoaming != 0 ? 1 : -1;
        }
    }
    return 0;
}

// Settles the protocol for provider and phone: none shared is an error, a single one is taken
// silently, and several lead to a question unless isRTMModem holds. *protocol is written only when
// 0 is returned, so a cancelled choice keeps the old value.
LONG setNewProtocol(CQVRDatabase* db, const PHONE* phone, DWORD ispId, LONG* protocol, LinkPrompts& prompts) {
    LogScope scope(u"setNewProtocol");
    ISP isp{};
    // If the provider is not found, the zeroed record offers no protocol and the call ends in the
    // message below.
    ReadIspById(db, ispId, &isp);
    GetLog()->LogPrintf(u"isp phone: %s %s", recordText(isp.name).c_str(), recordText(phone->name).c_str());
    WORD records = db->GetRecordCount(ELEM_PROTOCOL);
    // Sized to the number of protocol records, the most that GetProtocolIntersectList can write.
    std::vector<DWORD> shared(records == CQVRDatabase::kCountUnavailable ? 0 : records);
    DWORD n = shared.empty() ? 0 : GetProtocolIntersectList(&isp, phone, shared.data());
    GetLog()->LogPrintf(u"matched prot: %d", int(n));
    if (n == 0) {
        prompts.message(IDS_NO_SHARED_PROTOCOL, 0);
        return -1;
    }
    if (n == 1) {
        *protocol = LONG(shared[0]);
        return 0;
    }
    if (isRTMModem(nullptr)) {
        *protocol = LONG(kGprs);
        return 0;
    }
    std::u16string phoneName = isNOrbitaSP() ? std::u16string(kOperatorPhoneName) : recordText(phone->name);
    DWORD chosen = 0;
    if (!prompts.protocol(recordText(isp.name), phoneName, std::vector<DWORD>(shared.begin(), shared.begin() + n),
                          &chosen) ||
        chosen == 0)
        return -1;
    *protocol = LONG(chosen);
    return 0;
}

LONG setPhoneNetwork(PortHandle port, CQVRDatabase* db, const PHONE* phone, DWORD ispId, LONG* phoneNetwork,
                     LinkPrompts& prompts) {
    LogScope scope(u"setPhoneNetwork");
    GetLog()->LogPrintf(u"phone: %s cops2:%d", recordText(phone->name).c_str(), int(phone->networkFixed));
    // The phone cannot be switched by command; the user is told, and 0 is returned with
    // *phoneNetwork unchanged.
    if (phone->networkFixed == 1) {
        prompts.message(IDS_NETWORK_FIXED, 0);
        return 0;
    }
    ISP isp{};
    if (!ReadIspById(db, ispId, &isp))
        return -1;
    std::u16string code = recordText(isp.mccMnc);
    if (isNOrbitaSP()) {
        LONG rc = ZolSetNet(code);
        GetLog()->LogPrintf(u"after setnet from sp: %d", int(rc));
        return rc;
    }
    // Only a numeric operator code goes into the command.
    if (!allDigits(code)) {
        GetLog()->LogPrintf(u"bad network code: %s", code.c_str());
        return -1;
    }
    GetLog()->LogPrintf(u"setting to %s %s", recordText(isp.name).c_str(), code.c_str());
    std::u16string reply;
    // Mode 1 selects the operator manually and format 2 means a numeric code; code 00101 gives
    // AT+COPS=1,2,"00101" and a carriage return.
    LONG rc = sendAT(port, (u"AT+COPS=1,2,\"" + code + u"\"\r").c_str(), reply, IDS_NETWORK_FIXED, TRUE, prompts);
    GetLog()->LogPrintf(u"response from setnetwork:%s", reply.c_str());
    // Recorded only after the phone answered OK, so the stored network does not run ahead of a
    // refused switch.
    if (rc == 0) {
        *phoneNetwork = LONG(ispId);
        DWORD id = ispId;
        savePhoneNetID(&id);
    }
    return rc;
}

// Lists roaming partners in the country first, then the country's own providers, which need no
// roaming record. The index field therefore counts roaming records in the first part and provider
// records in the second. If provider 12 is already listed with protocol 3 and also offers 1, the
// second pass adds only 12 with 1.
std::vector<RoamingChoice> BuildRoamingChoices(CQVRDatabase* db, DWORD simIspId, DWORD countryId, DWORD phoneMask) {
    std::vector<RoamingChoice> choices;
    WORD roamingCount = db->GetRecordCount(ELEM_ROAMING);
    if (roamingCount == CQVRDatabase::kCountUnavailable)
        roamingCount = 0;
    for (WORD i = 0; i < roamingCount; ++i) {
        ROAMING r{};
        if (!db->GetRoaming(&r, i, 1))
            continue;
        // Only partners of this SIM that allow data and use a protocol the phone supports are
        // kept. Narrowing the mask to WORD loses nothing needed, as the tested bits lie between
        // 0x20 and 0x80.
        if (r.homeIspId != simIspId || r.dataRoaming == 0 || !PhoneSupportsProtocol(WORD(phoneMask), r.protocolId))
            continue;
        ISP visited{};
        if (!ReadIspById(db, r.visitedIspId, &visited) || visited.countryId != countryId) {
            GetLog()->LogPrintf(u"provider not in country");
            continue;
        }
        GetLog()->LogPrintf(u"name: %s", recordText(visited.name).c_str());
        choices.push_back({i, recordText(visited.name), r.protocolId, r.carried707 == 1, r.visitedIspId});
    }
    WORD ispCount = db->GetRecordCount(ELEM_ISP);
    if (ispCount == CQVRDatabase::kCountUnavailable)
        ispCount = 0;
    for (WORD i = 0; i < ispCount; ++i) {
        ISP isp{};
        if (!db->GetISP(&isp, i, 1) || isp.countryId != countryId)
            continue;
        for (DWORD protocol : {kGprs, kHscsd, kGsm}) {
            if (!MaskOffersProtocol(isp.protocols, protocol) || !PhoneSupportsProtocol(WORD(phoneMask), protocol))
                continue;
            bool listed = std::any_of(choices.begin(), choices.end(), [&](const RoamingChoice& c) {
                return c.ispId == isp.id && c.protocol == protocol;
            });
            if (!listed)
                choices.push_back({i, recordText(isp.name), protocol, false, isp.id});
        }
    }
    GetLog()->LogPrintf(u"roamrecs: %d", int(choices.size()));
    return choices;
}

// Updates sel from the detected state det. With validateOnly the stored network id, setNewProtocol
// and setPhoneNetwork are all skipped, but messages and the provider question may still appear and
// sel may still change. Returns 0, kDecisionOutOfMemory, or a failure such as -1 for a cancelled
// choice.
LONG ROamSettingsImpl(PortHandle port, CQVRDatabase* db, CURRENT_SELECTION* sel, const CURRENT_SELECTION* det,
                      const ISP* netIsp, const ISP* simIsp, const PHONE* phone, BOOL validateOnly,
                      LinkPrompts& prompts) {
    LogScope scope(u"ROamSettingsImpl");
    // Both flags must be taken before the copies below: once PHONEId is overwritten, a changed
    // phone can no longer be noticed.
    const bool phoneChanged = sel->PHONEId != det->PHONEId;
    const bool hadIsp = sel->ISPId != -1;
    sel->CONN_TYPEId = det->CONN_TYPEId;
    sel->PHONEId = det->PHONEId;
    sel->SIMId = det->SIMId;
    sel->COUNTRYId = det->COUNTRYId;
    sel->PhoneNetwork = det->PhoneNetwork;
    if (!validateOnly) {
        DWORD network = DWORD(det->ISPId);
        savePhoneNetID(&network);
    }
    GetLog()->LogPrintf(u"goodPDAISP = %d phoneNetID", int(det->ISPId));

    // The selection already uses the SIM's provider and the phone is in that provider's country,
    // so the provider stays even if the phone is registered elsewhere. A different phone still
    // needs a new protocol, since its mask may differ.
    if (hadIsp && sel->ISPId == det->SIMId && DWORD(det->COUNTRYId) == simIsp->countryId) {
        GetLog()->LogPrintf(u"local roaming - leave pda network as-is");
        if (phoneChanged && !validateOnly)
            return setNewProtocol(db, phone, DWORD(sel->ISPId), &sel->PROTOCOLId, prompts);
        return 0;
    }
    if (det->ISPId == det->SIMId) {
        GetLog()->LogPrintf(u"no longer roaming, must change pda to this network");
        LONG result = 0;
        // The protocol is settled again only if provider or phone changed; otherwise the user's
        // earlier choice stands.
        if (!validateOnly && (!hadIsp || det->ISPId != sel->ISPId || phoneChanged))
            result = setNewProtocol(db, phone, DWORD(det->ISPId), &sel->PROTOCOLId, prompts);
        sel->ISPId = det->ISPId;
        return result;
    }
    if (simIsp->countryId == netIsp->countryId) {
        GetLog()->LogPrintf(u"phone is roaming in the sim's country");
        // An existing provider is kept and a difference is merely announced; only a selection
        // without one takes over the registered network.
        if (hadIsp) {
            if (sel->ISPId != det->ISPId) {
                std::u16string format = LoadLocalString(IDS_ROAMING_LOCALLY);
                prompts.notice(plat::formatWide(format.c_str(), recordText(simIsp->name).c_str(),
                                                recordText(netIsp->name).c_str()));
            }
            return 0;
        }
        if (validateOnly)
            return 0;
        sel->ISPId = det->ISPId;
        return setNewProtocol(db, phone, DWORD(det->ISPId), &sel->PROTOCOLId, prompts);
    }

    // Roaming abroad.
    if (canRoamHere(db, DWORD(det->SIMId), DWORD(det->ISPId), DWORD(det->PROTOCOLId)) == -1) {
        prompts.message(IDS_NO_DATA_ROAMING, 0);
        if (validateOnly)
            return 0;
    }
    std::vector<RoamingChoice> choices;
    try {
        GetLog()->LogPrintf(u"phone protocol: %d", int(phone->protocols));
        choices = BuildRoamingChoices(db, DWORD(det->SIMId), DWORD(det->COUNTRYId), phone->protocols);
    } catch (const std::bad_alloc&) {
        prompts.message(IDS_OUT_OF_MEMORY, 0);
        return kDecisionOutOfMemory;
    }
    if (choices.empty()) {
        GetLog()->LogPrintf(u"No positive roaming");
        if (validateOnly) {
            prompts.message(IDS_NO_ROAMING_SUGGESTIONS, 0);
            GetLog()->LogPrintf(u"validate only");
            return 0;
        }
        prompts.message(IDS_NO_POSITIVE_ROAMING, 0);
        // Compared before the assignment below, which would make the two equal.
        const bool ispChanged = sel->ISPId != det->ISPId;
        sel->ISPId = det->ISPId;
        if (ispChanged || phoneChanged)
            return setNewProtocol(db, phone, DWORD(det->ISPId), &sel->PROTOCOLId, prompts);
        return 0;
    }
    int position = -1;
    // A cancelled or out-of-range answer leaves sel's provider and protocol as they were, though
    // the detected phone, SIM and country are already copied.
    if (!prompts.roamingProvider(choices, recordText(simIsp->name), &position) || position < 0 ||
        size_t(position) >= choices.size())
        return -1;
    const RoamingChoice& chosen = choices[size_t(position)];
    sel->PROTOCOLId = LONG(chosen.protocol);
    sel->ISPId = LONG(chosen.ispId);
    // For a home-routed entry the connection uses the SIM's provider while the phone registers in
    // the visited network. With SIM provider 5 and visited provider 12, ISPId becomes 5 and
    // network below becomes 12.
    if (chosen.homeRouted)
        sel->ISPId = sel->SIMId;
    // A plain GPRS choice leaves the phone's network alone. The result of the switch is only
    // logged, so a refusal does not undo the choice.
    if (!validateOnly && sel->ISPId != det->ISPId && (chosen.protocol != kGprs || chosen.homeRouted)) {
        DWORD network = chosen.homeRouted ? chosen.ispId : DWORD(sel->ISPId);
        LONG rc = setPhoneNetwork(port, db, phone, network, &sel->PhoneNetwork, prompts);
        GetLog()->LogPrintf(u"setPhoneNetwork: %d", int(rc));
    }
    return 0;
}

// Checks provider, phone, SIM and protocol in that order. The first one without a record is set to
// -1 and 0 is returned, so the caller must look at the fields and not just the result.
LONG RoamSettings(CURRENT_SELECTION* selection, LinkPrompts& prompts) {
    LogScope scope(u"RoamSettings");
    try {
        CQVRDatabase db;
        ISP isp{};
        ISP simIsp{};
        PHONE phone{};
        LONG rec = LONG(db.Find(DWORD(selection->ISPId), ELEM_ISP));
        GetLog()->LogPrintf(u"ispid = %ld rec = %d", long(selection->ISPId), int(rec));
        if (rec < 0 || !db.GetISP(&isp, rec, 1)) {
            selection->ISPId = -1;
            return 0;
        }
        rec = LONG(db.Find(DWORD(selection->PHONEId), ELEM_PHONE));
        GetLog()->LogPrintf(u"phoneid = %ld rec = %d", long(selection->PHONEId), int(rec));
        if (rec < 0 || !db.GetPhone(&phone, rec, 1)) {
            selection->PHONEId = -1;
            return 0;
        }
        rec = LONG(db.Find(DWORD(selection->SIMId), ELEM_ISP));
        GetLog()->LogPrintf(u"simid = %ld rec = %d", long(selection->SIMId), int(rec));
        if (rec < 0 || !db.GetISP(&simIsp, rec, 1)) {
            selection->SIMId = -1;
            return 0;
        }
        if (LONG(db.Find(DWORD(selection->PROTOCOLId), ELEM_PROTOCOL)) < 0) {
            selection->PROTOCOLId = -1;
            return 0;
        }
        GetLog()->LogPrintf(u"isp: %d %s %d sim: %d %s %d", int(isp.id), recordText(isp.name).c_str(),
                            int(isp.countryId), int(simIsp.id), recordText(simIsp.name).c_str(), int(simIsp.countryId));
        // The selection is compared with a copy of itself, so phone and provider count as
        // unchanged. kPortClosed suffices because validateOnly keeps the port from being used.
        CURRENT_SELECTION detected = *selection;
        return ROamSettingsImpl(kPortClosed, &db, selection, &detected, &isp, &simIsp, &phone, TRUE, prompts);
    } catch (const std::bad_alloc&) {
        prompts.message(IDS_OUT_OF_MEMORY, 0);
        return 0;
    }
}
