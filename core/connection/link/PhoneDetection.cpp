#include "core/connection/link/PhoneDetection.h"

#include <new>
#include <optional>
#include <vector>

#include "core/connection/DisableLists.h"
#include "core/connection/RecordText.h"
#include "core/connection/dialogs/ConnectionChoosers.h"
#include "core/connection/dialogs/ConnectionDialogs.h"
#include "core/connection/dialogs/NetworkSettingsDlg.h"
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
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"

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
constexpr UINT IDS_GETTING_NETWORK = 81;
constexpr UINT IDS_NEW_NETWORK = 86;

constexpr char16_t kRoamingDisabled[] = u"Roaming is currently disabled. Please contact your admin.";
// The card modem needs a while after power-up, and any phone a while after
// its SIM was unlocked, before it names its network.
constexpr uint64_t kRegistrationWaitMs = 60000;
constexpr size_t kRegisteredCopsMinLength = 23;
constexpr uint32_t kRegistrationRetryMs = 500;

// The wait cursor while the phone is asked; the cursor before comes back.
class WaitCursor {
public:
    WaitCursor() : previous_(plat::ui::setCursor(plat::ui::loadCursor(nullptr, plat::ui::IDC_WAIT))) {}
    ~WaitCursor() { plat::ui::setCursor(previous_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    plat::ui::HCURSOR previous_;
};

// The modeless "Getting Network Details..." dialog, its Cancel disabled and
// the mouse captured while the phone is asked.
class NetworkProgress {
public:
    NetworkProgress() {
        if (!dialog_.Create(nullptr))
            return;
        dialog_.SetStatus(IDS_GETTING_NETWORK);
        plat::ui::enableWindow(plat::ui::getDlgItem(dialog_.window(), IDCANCEL), FALSE);
        plat::ui::setCapture(dialog_.window());
    }
    ~NetworkProgress() { close(); }
    NetworkProgress(const NetworkProgress&) = delete;
    NetworkProgress& operator=(const NetworkProgress&) = delete;

    // Handles one pending window message, the dialog's first.
    void pumpOne() { plat::ui::pumpOneMessage(); }
    void close() {
        if (!dialog_.IsOpen())
            return;
        plat::ui::releaseCapture();
        dialog_.Destroy();
    }

private:
    WaitCursor cursor_;
    CConnProgressDlg dialog_;
};

// The reply from "COPS:" (or its start) to its end.
size_t copsTailLength(const std::u16string& reply) {
    size_t at = reply.find(u"COPS:");
    return at == std::u16string::npos ? reply.size() : reply.size() - at;
}

void waitForRegistration(PortHandle port, NetworkProgress& progress) {
    const uint64_t start = plat::DeviceClock::nowMs();
    std::u16string reply;
    for (;;) {
        sendAT(port, u"AT+COPS=3,2\r", reply, 0, FALSE);
        sendAT(port, u"AT+COPS?\r", reply, 0, TRUE);
        if (copsTailLength(reply) >= kRegisteredCopsMinLength)
            return;
        if (plat::DeviceClock::nowMs() - start >= kRegistrationWaitMs)
            return;
        progress.pumpOne();
        plat::DeviceClock::sleepMs(kRegistrationRetryMs);
    }
}

BOOL askYesNo(UINT stringId) { return ShowMessageString(stringId, plat::ui::MB_YESNO) == IDYES ? TRUE : FALSE; }

}  // namespace

void savePhoneNetID(const DWORD* id) {
    GetLog()->LogPrintf(u"id = %lu", static_cast<unsigned long>(*id));
    if (auto key = plat::RegistryKey::create(plat::Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection"))
        key->setDword(u"PhoneNetwork", *id);
}

LONG selectPhone(PortHandle port, DWORD* phoneId, PHONE* phone, CQVRDatabase* db) {
    LogScope scope(u"selectPhone");
    std::optional<WaitCursor> cursor(std::in_place);
    std::u16string reply;
    LONG rc = sendAT(port, u"AT+GMI\r", reply, IDS_NO_MANUFACTURER, TRUE);
    if (rc != 0)
        return rc;
    std::u16string gmi = CleanIdentText(StripEcho(reply, u"GMI:", TRUE));
    sendAT(port, u"AT+CGMI\r", reply, IDS_NO_MANUFACTURER, FALSE);
    std::u16string cgmi = CleanIdentText(StripEcho(reply, u"CGMI:", TRUE));
    rc = sendAT(port, u"AT+GMM\r", reply, IDS_NO_MODEL, TRUE);
    if (rc != 0)
        return rc;
    std::u16string gmm = CleanIdentText(StripEcho(reply, u"GMM:", FALSE));
    sendAT(port, u"AT+CGMM\r", reply, IDS_NO_MODEL, FALSE);
    std::u16string cgmm = CleanIdentText(StripEcho(reply, u"CGMM:", FALSE));
    GetLog()->LogPrintf(u"gmm:%s gmi:%s cgmm: %s cgmi: %s", gmm.c_str(), gmi.c_str(), cgmm.c_str(), cgmi.c_str());

    const std::u16string maker = gmi.empty() ? cgmi : gmi;
    std::vector<WORD> makerList;
    std::vector<WORD> modelList;
    std::vector<PHONE> records;
    WORD count = db->GetRecordCount(ELEM_PHONE);
    if (count == CQVRDatabase::kCountUnavailable)
        count = 0;
    if (!maker.empty()) {
        for (WORD i = 0; i < count; ++i) {
            PHONE record{};
            if (!db->GetPhone(&record, i, 1))
                continue;
            std::u16string name = recordText(record.name);
            if (IdentTextsMatch(maker, name) || IdentTextsMatch(maker, FirstWord(name))) {
                makerList.push_back(i);
                records.push_back(record);
            }
        }
    }
    for (const std::u16string* model : {&cgmm, &gmm}) {
        if (model->empty())
            continue;
        GetLog()->LogPrintf(u"matching: %s", model->c_str());
        for (size_t k = 0; k < makerList.size();) {
            if (IdentTextsMatch(*model, recordText(records[k].name))) {
                modelList.push_back(makerList[k]);
                makerList.erase(makerList.begin() + std::ptrdiff_t(k));
                records.erase(records.begin() + std::ptrdiff_t(k));
            } else {
                ++k;
            }
        }
    }
    GetLog()->LogPrintf(u"sizes: %d %d", int(makerList.size()), int(modelList.size()));
    if (modelList.size() == 1) {
        PHONE chosen{};
        if (db->GetPhone(&chosen, modelList.front(), 1)) {
            *phoneId = chosen.id;
            *phone = chosen;
            GetLog()->LogPrintf(u"selected phone: %d", int(chosen.id));
            return 0;
        }
    }
    cursor.reset();
    CSelectPhoneDlg dlg;
    dlg.m_phoneIndexes = modelList.empty() ? makerList : modelList;
    if (dlg.DoModal() != IDOK || dlg.m_phoneId == -1)
        return -1;
    *phoneId = DWORD(dlg.m_phoneId);
    GetLog()->LogPrintf(u"selphone:%d", int(dlg.m_phoneId));
    ReadPhoneById(db, *phoneId, phone);
    return 0;
}

LONG getNetworkFromPhone(PortHandle port, DWORD* ispId, DWORD* countryId, CQVRDatabase* db, ISP* isp, COUNTRY* country,
                         BOOL* newNetwork, BOOL awaitRegistration) {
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
        NetworkProgress progress;
        if (awaitRegistration || isRTMModem(nullptr))
            waitForRegistration(port, progress);
        sendAT(port, u"AT+COPS=3,0\r", reply, IDS_NO_NETWORK, FALSE);
        if (sendAT(port, u"AT+COPS?\r", reply, IDS_NO_NETWORK, TRUE) != 0 || !ParseCops(reply, &name) ||
            !HasLetter(name))
            name = LoadLocalString(IDS_NEW_NETWORK);
        LONG rc = sendAT(port, u"AT+COPS=3,2\r", reply, IDS_NO_NETWORK, FALSE);
        if (rc == 0)
            rc = sendAT(port, u"AT+COPS?\r", reply, IDS_NO_NETWORK, TRUE);
        if (rc != 0)
            return rc;
        code = OperatorCodeFromCops(StripEcho(reply, u"COPS:", FALSE));
        progress.close();
        GetLog()->LogPrintf(u"COPS:%s", code.c_str());
    }
    if (code.size() <= 4) {
        ShowErrorDialog(IDS_NO_NETWORK, reply);
        return -1;
    }
    bool found = db->findISPWithIMSI(code, ispId, isp);
    if (!found && IsSubstitutedNetworkCode(code)) {
        code = kSubstituteNetworkCode;
        found = db->findISPWithIMSI(code, ispId, isp);
    }
    if (!found) {
        // The user may add the network the database lacks.
        GetLog()->LogPrintf(u"unknown network: %s %s", code.c_str(), name.c_str());
        CNetworkSettingsDlg dlg = CNetworkSettingsDlg::ForNewNetwork(code, name);
        if (dlg.DoModal() == IDOK)
            found = db->findISPWithIMSI(code, ispId, isp);
        if (!found) {
            ShowErrorDialog(IDS_NETWORK_UNKNOWN, code);
            return -1;
        }
        if (newNetwork)
            *newNetwork = TRUE;
    }
    GetLog()->LogPrintf(u"registered networkid: %d", int(*ispId));
    if (!db->findCountryWithIMSI(code, countryId, country)) {
        ShowErrorDialog(IDS_COUNTRY_UNKNOWN, code);
        return -1;
    }
    GetLog()->LogPrintf(u"registered countryid: %d", int(*countryId));
    return 0;
}

namespace {

// The selected SIM provider's record; a missing one leaves it empty.
void readSimIsp(CQVRDatabase* db, LONG simIspId, ISP* simIsp) {
    if (simIspId < 0 || !ReadIspById(db, DWORD(simIspId), simIsp))
        *simIsp = ISP{};
}

// A phone that cannot report the SIM's IMSI: the SIM comes from its
// registration state or from the user's selection.
LONG simFromRegistration(PortHandle port, CQVRDatabase* db, const PHONE* phone, const ISP* networkIsp, LONG* simIspId,
                         ISP* simIsp) {
    if (phone->reportsRegistration == 0) {
        if (askYesNo(IDS_SIM_UNDETERMINED)) {
            readSimIsp(db, *simIspId, simIsp);
            return 0;
        }
        ShowMessageString(IDS_CHANGE_SIM_SETTINGS);
        return -1;
    }
    std::u16string reply;
    LONG rc = sendAT(port, u"AT+CREG?\r", reply, IDS_NO_ROAM_STATUS, TRUE);
    if (rc != 0)
        return rc;
    std::u16string value = StripEcho(reply, u"CREG:", FALSE);
    GetLog()->LogPrintf(u"creg=%s", value.c_str());
    char16_t state = RegistrationStateFromCreg(value);
    if (state == u'1') {
        GetLog()->LogPrintf(u"phone is not roaming, set sim to network");
        *simIspId = LONG(networkIsp->id);
        *simIsp = *networkIsp;
        return 0;
    }
    if (state == u'5') {
        if (*simIspId == LONG(networkIsp->id)) {
            ShowMessageString(IDS_PHONE_ROAMING);
            return -1;
        }
        if (askYesNo(IDS_SIM_SELECTION_CORRECT)) {
            readSimIsp(db, *simIspId, simIsp);
            return 0;
        }
        ShowMessageString(IDS_CHANGE_SIM_SETTINGS);
        return -1;
    }
    ShowErrorDialog(IDS_NO_ROAM_STATUS, reply);
    return -1;
}

}  // namespace

LONG getSIM(PortHandle port, CQVRDatabase* db, const PHONE* phone, const ISP* networkIsp, LONG* simIspId, ISP* simIsp,
            DWORD* simCountryId, COUNTRY* simCountry) {
    LogScope scope(u"getSIM");
    const bool phoneEdition = isNOrbitaSP();
    if (phone->reportsImsi == 0 && !isRTMModem(nullptr) && !phoneEdition)
        return simFromRegistration(port, db, phone, networkIsp, simIspId, simIsp);

    std::u16string imsi;
    if (phoneEdition) {
        LONG rc = ZolGetSim(&imsi);
        GetLog()->LogPrintf(u"got SIM from sp: %s", imsi.c_str());
        if (rc != 0)
            return rc;
    } else {
        std::u16string reply;
        LONG rc = sendAT(port, u"AT+CIMI\r", reply, IDS_NO_IMSI, TRUE);
        if (rc != 0)
            return rc;
        imsi = StripEcho(reply, u"CIMI:", TRUE);
    }
    std::vector<WORD> candidates;
    db->findISPWithIMSI(imsi, candidates);
    if (candidates.empty() && IsSubstitutedNetworkCode(imsi)) {
        imsi = kSubstituteNetworkCode;
        db->findISPWithIMSI(imsi, candidates);
    }
    if (candidates.empty()) {
        ShowErrorDialog(IDS_SIM_NETWORK_UNKNOWN, u"");
        return -1;
    }
    if (!db->findCountryWithIMSI(imsi, simCountryId, simCountry)) {
        ShowErrorDialog(IDS_SIM_COUNTRY_UNKNOWN, u"");
        return -1;
    }
    if (candidates.size() == 1) {
        *simIspId = LONG(candidates.front());
    } else {
        CSelectProviderDlg dlg;
        dlg.m_ispIds.assign(candidates.begin(), candidates.end());
        if (dlg.DoModal() != IDOK || dlg.m_ispId == -1)
            return -1;
        *simIspId = dlg.m_ispId;
    }
    if (!ReadIspById(db, DWORD(*simIspId), simIsp))
        return -1;
    GetLog()->LogPrintf(u"SIM: %d %s %s", int(*simIspId), recordText(simIsp->name).c_str(),
                        recordText(simIsp->mccMnc).c_str());
    return 0;
}

BOOL DetectPhone(CURRENT_SELECTION* selection, DWORD* status, DWORD /*reserved*/, BOOL* newNetwork) {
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
        struct Closer {
            PortHandle* port;
            ~Closer() { PortClose(port); }
        } closer{&port};

        if (!phoneEdition) {
            DWORD connType = DWORD(detected.CONN_TYPEId);
            *status = initSerial(&port, &connType, TRUE, &simUnlocked);
            detected.CONN_TYPEId = LONG(connType);
            if (*status != 0)
                return FALSE;
        }
        CQVRDatabase db;
        PHONE phone{};
        if (!phoneEdition && !cardModem) {
            DWORD phoneId = 0;
            LONG rc = selectPhone(port, &phoneId, &phone, &db);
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
        LONG rc =
            getNetworkFromPhone(port, &networkId, &countryId, &db, &networkIsp, &country, newNetwork, simUnlocked);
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
        rc = getSIM(port, &db, &phone, &networkIsp, &detected.SIMId, &simIsp, &simCountryId, &simCountry);
        if (rc != 0) {
            *status = DWORD(rc);
            return FALSE;
        }
        if (IsRoamingDisabled() && simIsp.id != networkIsp.id) {
            plat::ui::messageBox(kRoamingDisabled, u"", plat::ui::MB_OK);
            return FALSE;
        }
        rc = ROamSettingsImpl(port, &db, selection, &detected, &networkIsp, &simIsp, &phone, FALSE);
        *status = DWORD(rc);
        return rc == 0 ? TRUE : FALSE;
    } catch (const std::bad_alloc&) {
        ShowMessageString(IDS_OUT_OF_MEMORY);
        return FALSE;
    }
}
