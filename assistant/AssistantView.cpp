/*
 * Drives the form on which the user picks country, SIM, network, phone, protocol and device, and
 * turns that choice into a stored selection and a connection entry. The combo boxes hold the
 * working state: item data carries the database id, and index 0 is a placeholder. Initialize fills
 * the independent lists, while FillNetworks and FillProtocols rebuild the two that depend on other
 * choices. A refill drops the list's selection, so callers fill first and select afterwards, going
 * from SIM to network to phone to protocol. ApplySelection checks the result, writes it and builds
 * the entry.
 */
#include "assistant/AssistantView.h"

#include "assistant/ChooserApp.h"
#include "assistant/ChooserLanguageCopies.h"
#include "assistant/ChooserMessage.h"
#include "assistant/ChooserResources.h"
#include "assistant/ChooserSelection.h"
#include "assistant/ChooserViewResources.h"
#include "assistant/ErrorText.h"
#include "assistant/PersonalNetworkRoad.h"
#include "assistant/ResourceLanguage.h"
#include "core/connection/ConnStatus.h"
#include "core/connection/DisableLists.h"
#include "core/connection/dialogs/LinkDialogs.h"
#include "core/connection/dialogs/NetworkSettingsExports.h"
#include "core/connection/dialup/DialUpEntry.h"
#include "core/connection/link/PhoneDetection.h"
#include "core/connection/link/RoamingDecision.h"
#include "core/connection/link/SimCheck.h"
#include "core/connection/tapi/TapiModems.h"
#include "core/database/CQVRDatabase.h"
#include "core/database/LastError.h"
#include "core/services/InstallerSwitches.h"
#include "core/services/Log.h"
#include "platform/gdi/Font.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>

namespace {

using plat::ui::MB_ICONHAND;
using plat::ui::MB_OK;

constexpr char16_t kRoamingDisabled[] = u"Roaming is currently disabled. Please contact your admin.";
// The phone edition hides the phone list and picks the phone itself; when
// the database offers none for it the user cannot make the choice.
constexpr char16_t kNoPhoneForEdition[] =
    u"The connection database holds no GPRS phone model for this device, so no connection can be set up. "
    u"Please import a current Velmora Configuration Database.";
// Precedes a provider's name in the network list when it has an active override. FillNetworks must
// therefore compare names both with and without it.
constexpr char16_t kOverrideMark[] = u"*";
// Both ends of this id range are inclusive. Providers inside it are listed whatever country is
// selected.
constexpr DWORD kFirstLandProvider = 1001;
constexpr DWORD kLastLandProvider = 3999;
constexpr LONG kFirstUserNetwork = 4000;
// These match protocolBit shifted up by four: protocol 3 gives 1 << 1 = 0x2, hence 0x20, and
// protocol 2 gives 1 << 2 = 0x4, hence 0x40.
constexpr DWORD kPhoneGprsBit = 0x20;
constexpr DWORD kPhoneHscsdBit = 0x40;
constexpr LONG kProtocolGprs = 3;
constexpr LONG kLowestProtocol = 1;
constexpr LONG kHighestProtocol = 4;
constexpr DWORD kOverrideKindGprs = 2;
constexpr DWORD kOverrideKindDialUp = 1;
constexpr UINT kEditPicture = 101;
// The input panel's code in WM_SETTINGCHANGE, and where the form scrolls then.
constexpr WPARAM kInputPanelChange = 224;
constexpr POINT kInputPanelScroll{0, 50};

struct DeviceName {
    DWORD code;
    UINT text;
};
const DeviceName kDeviceNames[] = {
    {TapiHelp::FourCC("ircm"), 136}, {TapiHelp::FourCC("u8EZ"), 137}, {TapiHelp::FourCC("btc1"), 138},
    {TapiHelp::FourCC("rq27"), 139}, {TapiHelp::FourCC("ciwp"), 140}, {TapiHelp::FourCC("tdkb"), 141},
    {TapiHelp::FourCC("tosb"), 142},
};

// A code that is not in the table yields an empty text.
std::u16string deviceName(DWORD code) {
    for (const DeviceName& name : kDeviceNames) {
        if (name.code == code)
            return LoadChooserString(name.text);
    }
    return {};
}

// An index with its top bit set counts as a miss, as 0xFFFFFFFF reads as -1 when signed.
bool found(DWORD index) { return LONG(index) >= 0; }

// A protocol id that names one of the four kinds; others never take part.
bool knownProtocol(LONG protocolId) { return protocolId >= kLowestProtocol && protocolId <= kHighestProtocol; }

// The protocol's bit in the flag words of phones and providers (their
// upper nibble, GSM data highest).
DWORD protocolBit(LONG protocolId) { return DWORD(1) << (kHighestProtocol - protocolId); }

}  // namespace

// The form template is picked through LocalDialogResourceId when the view is constructed.
CAssistantView::CAssistantView()
    : FormView(chooserResources().instance(), int(LocalDialogResourceId(kAssistantForm))) {}

// The cast is unchecked, so this view must be hosted by a CMainFrame.
CMainFrame* CAssistantView::mainFrame() const { return static_cast<CMainFrame*>(frame()); }

// Gives -1 when nothing is selected, but kPlaceholderData when the placeholder is. Callers that
// need a real id have to rule out both.
LONG CAssistantView::selectedData(int listId) const {
    LRESULT index = plat::ui::sendMessage(control(listId), CB_GETCURSEL, 0, 0);
    if (index < 0)
        return -1;
    return LONG(plat::ui::sendMessage(control(listId), CB_GETITEMDATA, WPARAM(index), 0));
}

namespace {

void clearList(HWND list) { plat::ui::sendMessage(list, CB_RESETCONTENT, 0, 0); }

// CB_ADDSTRING needs a terminated string, which a string_view does not promise, hence the copy.
// The data is attached at the returned index because a sorted combo box may insert the item
// anywhere.
void addItem(HWND list, std::u16string_view text, LONG data) {
    std::u16string copy(text);
    LRESULT index = plat::ui::sendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(copy.c_str()));
    if (index >= 0)
        plat::ui::sendMessage(list, CB_SETITEMDATA, WPARAM(index), LPARAM(data));
}

// Must directly follow clearList, since other code takes index 0 to be the placeholder. Adding it
// does not select it.
void addPlaceholder(HWND list) { addItem(list, LoadChooserString(kTextPleaseSelect), kPlaceholderData); }

LRESULT itemCount(HWND list) { return plat::ui::sendMessage(list, CB_GETCOUNT, 0, 0); }

LONG itemData(HWND list, LRESULT index) { return LONG(plat::ui::sendMessage(list, CB_GETITEMDATA, WPARAM(index), 0)); }

// The reported length leaves out the terminator, so the buffer has one extra character for it,
// which is cut off again after the read.
std::u16string itemText(HWND list, LRESULT index) {
    LRESULT length = plat::ui::sendMessage(list, CB_GETLBTEXTLEN, WPARAM(index), 0);
    if (length < 0)
        return {};
    std::u16string text(size_t(length) + 1, u'\0');
    plat::ui::sendMessage(list, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(length));
    return text;
}

void selectIndex(HWND list, LRESULT index) { plat::ui::sendMessage(list, CB_SETCURSEL, WPARAM(index), 0); }

LRESULT selectedIndex(HWND list) { return plat::ui::sendMessage(list, CB_GETCURSEL, 0, 0); }

// The database's count of `kind` records; none when it cannot tell.
LONG recordCount(CQVRDatabase& db, CONN_ELEM kind) {
    // The sentinel is turned into 0 so that loops over the records don't run at all instead of
    // running up to the sentinel's value.
    WORD count = db.GetRecordCount(kind);
    return count == CQVRDatabase::kCountUnavailable ? 0 : LONG(count);
}

// Fills `list` with the placeholder, then with every `kind` record that
// `get` reads, by name, each with its id as data.
template <typename Record>
void fillByName(HWND list, CQVRDatabase& db, CONN_ELEM kind, BOOL (CQVRDatabase::*get)(Record*, LONG, int)) {
    clearList(list);
    addPlaceholder(list);
    for (LONG i = 0; i < recordCount(db, kind); ++i) {
        Record record{};
        // A record that cannot be read is passed over and the remaining ones are still listed.
        if ((db.*get)(&record, i, 1))
            addItem(list, record.name, LONG(record.id));
    }
}

}  // namespace

// TRUE means the selection actually moved. FALSE covers both a value that is not in the list,
// where the old selection stays, and one that was selected already. CB_SETCURSEL sends no
// CBN_SELCHANGE, so the caller must refresh dependent lists itself.
BOOL CAssistantView::SelectByData(int listId, LONG value) {
    HWND list = control(listId);
    for (LRESULT i = 0; i < itemCount(list); ++i) {
        if (itemData(list, i) != value)
            continue;
        if (selectedIndex(list) == i)
            return FALSE;
        selectIndex(list, i);
        return TRUE;
    }
    return FALSE;
}

// Any protocol other than GPRS, including no selection at all, is looked up as the dial-up kind. A
// record that exists but is not active counts as no override.
BOOL CAssistantView::HasActiveOverride(const ISP& isp, LONG protocolId) {
    CQVRDatabase db;
    LONG index = db.FindOverride(isp.id, protocolId == kProtocolGprs ? kOverrideKindGprs : kOverrideKindDialUp);
    if (index < 0)
        return FALSE;
    OVERRIDE record{};
    return db.GetOverride(&record, index, 1) && record.active == 1 ? TRUE : FALSE;
}

// Clears and refills all lists but the networks, which FillNetworks builds once a country is
// known. Previous selections are lost, so callers follow up with SetInitialValues or
// SetComboValues.
void CAssistantView::Initialize() {
    LogScope scope(u"Initialize");
    CQVRDatabase db;
    fillByName(control(kCountryList), db, ELEM_COUNTRY, &CQVRDatabase::GetCountry);
    fillByName(control(kSimList), db, ELEM_ISP, &CQVRDatabase::GetISP);
    fillByName(control(kProtocolList), db, ELEM_PROTOCOL, &CQVRDatabase::GetProtocol);

    HWND devices = control(kDeviceList);
    clearList(devices);
    addPlaceholder(devices);
    std::u16string pnpName;
    DWORD pnpCode = 0;
    // The plug and play modem is added before the database's types, so when present it sits at
    // index 1, right after the placeholder.
    if (TapiHelp::Modems::hasPnP(&pnpName, &pnpCode)) {
        addItem(devices, pnpName, LONG(pnpCode));
        GetLog()->LogPrintf(u"PNP modem: %s", pnpName.c_str());
    } else {
        GetLog()->LogWriteLine("NOT A PNPMODEM");
    }
    TapiHelp::Modems& modems = TapiHelp::GlobalModems();
    for (LONG i = 0; i < recordCount(db, ELEM_CONN_TYPE); ++i) {
        CONN_TYPE record{};
        // Types whose device code the modem list does not accept are left out. The item's data is
        // the record's id, not its device code.
        if (db.GetConnType(&record, i, 1) && modems.isValid(record.deviceCode))
            addItem(devices, deviceName(record.id), LONG(record.id));
    }

    HWND phones = control(kPhoneList);
    clearList(phones);
    addPlaceholder(phones);
    LONG defaultPhone = -1;
    for (LONG i = 0; i < recordCount(db, ELEM_PHONE); ++i) {
        PHONE record{};
        if (!db.GetPhone(&record, i, 1))
            continue;
        addItem(phones, record.name, LONG(record.id));
        // Remembers the first phone with the GPRS bit but without the HSCSD bit: protocols 0x20
        // qualifies, 0x60 does not. It serves the case below where the user gets no phone list.
        if (defaultPhone < 0 && (record.protocols & kPhoneGprsBit) && !(record.protocols & kPhoneHscsdBit))
            defaultPhone = LONG(record.id);
    }

    CChooserApp* app = CChooserApp::Get();
    // The hidden lists stay in use: GetSelection and ApplySelection still read them. Without a
    // default phone nothing is selected in the phone list, which ApplySelection reports with a
    // message of its own.
    if ((app && app->isPhoneEdition()) || isRTMModem(nullptr)) {
        plat::ui::showWindow(control(kViaLabel), plat::ui::SW_HIDE);
        plat::ui::showWindow(control(kToLabel), plat::ui::SW_HIDE);
        if (defaultPhone >= 0)
            SelectByData(kPhoneList, defaultPhone);
        plat::ui::showWindow(phones, plat::ui::SW_HIDE);
        // Index 1 is the first device after the placeholder.
        selectIndex(devices, 1);
        plat::ui::showWindow(devices, plat::ui::SW_HIDE);
    }
}

// Rebuilds the list from the providers of the country, those in the land range and the SIM's own
// network. It leaves nothing selected; the caller selects. The protocol selected at this moment
// decides which override kind is marked.
void CAssistantView::FillNetworks(LONG countryId) {
    HWND networks = control(kNetworkList);
    clearList(networks);
    addPlaceholder(networks);
    LONG protocol = selectedData(kProtocolList);
    CQVRDatabase db;
    const LONG count = recordCount(db, ELEM_ISP);
    auto textOf = [&](const ISP& isp) {
        std::u16string text = isp.name;
        return HasActiveOverride(isp, protocol) ? kOverrideMark + text : text;
    };
    for (LONG i = 0; i < count; ++i) {
        ISP record{};
        if (!db.GetISP(&record, i, 1))
            continue;
        // Land providers are added under their plain name; the override mark is looked up just for
        // the others.
        const bool land = record.id >= kFirstLandProvider && record.id <= kLastLandProvider;
        if (land)
            addItem(networks, record.name, LONG(record.id));
        else if (LONG(record.countryId) == countryId)
            addItem(networks, textOf(record), LONG(record.id));
    }
    // The SIM's own network is always offered.
    HWND sims = control(kSimList);
    // Zero or less means that no SIM is chosen: index 0 is the placeholder and -1 is no selection.
    LRESULT simIndex = selectedIndex(sims);
    if (simIndex <= 0)
        return;
    std::u16string simText = itemText(sims, simIndex);
    for (LRESULT i = 0; i < itemCount(networks); ++i) {
        std::u16string text = itemText(networks, i);
        // Compares by text in both spellings, so a network already listed with the mark is not
        // added a second time.
        if (text == simText || text == kOverrideMark + simText)
            return;
    }
    LONG simId = itemData(sims, simIndex);
    // The record is read again so that the added item can carry the override mark. If it cannot be
    // read, the text shown in the SIM list is used as it is.
    DWORD index = db.Find(DWORD(simId), ELEM_ISP);
    ISP sim{};
    if (found(index) && db.GetISP(&sim, LONG(index), 1))
        addItem(networks, textOf(sim), simId);
    else
        addItem(networks, simText, simId);
}

// Offers the protocols that the phone supports, the chosen network supports and no restriction
// disables. Then it selects one: a sole candidate first, else the one selected before if still
// offered, else the highest id.
void CAssistantView::FillProtocols(LONG phoneId) {
    HWND protocols = control(kProtocolList);
    // Has to be read before the list is cleared, because clearing loses the selection.
    LONG remembered = selectedData(kProtocolList);
    clearList(protocols);
    addPlaceholder(protocols);
    CQVRDatabase db;
    DWORD phoneIndex = db.Find(DWORD(phoneId), ELEM_PHONE);
    PHONE phone{};
    // With no such phone, the list holds just the placeholder and it is selected.
    if (!found(phoneIndex) || !db.GetPhone(&phone, LONG(phoneIndex), 1)) {
        selectIndex(protocols, 0);
        return;
    }
    ISP isp{};
    bool haveIsp = false;
    LONG networkId = selectedData(kNetworkList);
    // Without a real network the phone alone decides, and restrictions are not consulted.
    if (networkId >= 0 && networkId != kPlaceholderData) {
        DWORD ispIndex = db.Find(DWORD(networkId), ELEM_ISP);
        haveIsp = found(ispIndex) && db.GetISP(&isp, LONG(ispIndex), 1);
    }
    // The protocol flags sit in the upper nibble. For example, 0x60 >> 4 is 0x6, which matches
    // protocolBit(2) = 4 and protocolBit(3) = 2, so protocols 2 and 3 are supported.
    const DWORD phoneBits = phone.protocols >> 4;
    const DWORD ispBits = haveIsp ? isp.protocols >> 4 : 0;
    const LONG count = recordCount(db, ELEM_PROTOCOL);
    std::vector<LONG> offered;
    for (LONG i = 0; i < count; ++i) {
        PROTOCOL record{};
        if (!db.GetProtocol(&record, i, 1))
            continue;
        LONG p = LONG(record.id);
        // This must come before protocolBit, since an id above 4 would make its shift count
        // negative.
        if (!knownProtocol(p))
            continue;
        DWORD bit = protocolBit(p);
        if (!(phoneBits & bit))
            continue;
        if (haveIsp && (!(ispBits & bit) || IsProtocolDisabled(isp.countryId, isp.id, DWORD(p))))
            continue;
        addItem(protocols, record.name, p);
        offered.push_back(p);
    }
    if (offered.size() == 1) {
        SelectByData(kProtocolList, offered.front());
        return;
    }
    selectIndex(protocols, 0);
    if (std::find(offered.begin(), offered.end(), remembered) != offered.end()) {
        SelectByData(kProtocolList, remembered);
        return;
    }
    // With protocols 1 and 3 on offer and neither selected before, 3 is chosen. If nothing is
    // offered, the placeholder selected above remains.
    if (!offered.empty())
        SelectByData(kProtocolList, *std::max_element(offered.begin(), offered.end()));
}

// Makes country and network follow the SIM. With selectCountry FALSE the country list is left
// alone as long as the SIM's records can be read, so a stored country that differs from the SIM's
// survives.
void CAssistantView::SyncToSim(LONG simId, BOOL selectCountry) {
    CQVRDatabase db;
    DWORD ispIndex = db.Find(DWORD(simId), ELEM_ISP);
    ISP isp{};
    COUNTRY country{};
    bool haveBoth = found(ispIndex) && db.GetISP(&isp, LONG(ispIndex), 1);
    if (haveBoth) {
        DWORD countryIndex = db.Find(isp.countryId, ELEM_COUNTRY);
        haveBoth = found(countryIndex) && db.GetCountry(&country, LONG(countryIndex), 1);
    }
    bool countryShown = haveBoth;
    if (haveBoth && selectCountry) {
        SelectByData(kCountryList, LONG(country.id));
        // Read back instead of using SelectByData's result, which is FALSE also when the country
        // was selected already.
        countryShown = selectedData(kCountryList) == LONG(country.id);
    }
    if (countryShown) {
        FillNetworks(selectedData(kCountryList));
        selectIndex(control(kNetworkList), 0);
        // FillNetworks has just made sure that the SIM's network is in the list. The placeholder
        // selected before it remains if no item matches.
        SelectByData(kNetworkList, selectedData(kSimList));
    } else {
        selectIndex(control(kCountryList), 0);
        selectIndex(control(kNetworkList), 0);
    }
    // The network changed with the SIM: only what it offers stays choosable.
    if (selectedIndex(control(kPhoneList)) > 0)
        FillProtocols(selectedData(kPhoneList));
}

// Copies the raw list data without checks: a field holds -1 or kPlaceholderData where nothing was
// chosen. Callers that need real ids test with anyPlaceholder first.
void CAssistantView::GetSelection(CURRENT_SELECTION* selection) {
    *selection = CURRENT_SELECTION{};
    selection->ISPId = selectedData(kNetworkList);
    selection->PHONEId = selectedData(kPhoneList);
    std::u16string pnpName;
    DWORD pnpCode = 0;
    // With an RTM modem the device comes from the plug and play code, not from the list, which
    // Initialize hides in that case.
    if (isRTMModem(nullptr) && TapiHelp::Modems::hasPnP(&pnpName, &pnpCode)) {
        GetLog()->LogWriteLine("*** setting connection to rtm modem");
        selection->CONN_TYPEId = LONG(pnpCode);
    } else {
        selection->CONN_TYPEId = selectedData(kDeviceList);
    }
    selection->COUNTRYId = selectedData(kCountryList);
    selection->PROTOCOLId = selectedData(kProtocolList);
    selection->SIMId = selectedData(kSimList);
    selection->AUTODETECT = plat::ui::isDlgButtonChecked(window(), kAutoDetectBox) == BST_CHECKED ? 1 : 0;
}

void CAssistantView::showDetectButton(bool shown) {
    plat::ui::showWindow(control(kDetectButton), shown ? plat::ui::SW_SHOW : plat::ui::SW_HIDE);
}

void CAssistantView::SetInitialValues() {
    LogScope scope(u"SetInitialValues");
    // Without a stored choice the record stays empty: nothing is selected,
    // Auto Detect is unticked and Detect hidden.
    CURRENT_SELECTION stored{};
    if (ReadSelection(&stored))
        selectStored(stored);
    plat::ui::checkDlgButton(window(), kAutoDetectBox, stored.AUTODETECT == 1 ? BST_CHECKED : 0);
    showDetectButton(stored.AUTODETECT == 1);
}

// The order matters: SyncToSim rebuilds the networks from the country and SIM set before it, and
// FillProtocols reads the chosen network. Each later selection then replaces the default that a
// refill picked. The caller's record is changed when an RTM modem supplies the device code.
void CAssistantView::selectStored(CURRENT_SELECTION& stored) {
    SelectByData(kCountryList, stored.COUNTRYId);
    SelectByData(kSimList, stored.SIMId);
    SyncToSim(stored.SIMId, FALSE);
    SelectByData(kNetworkList, stored.ISPId);
    std::u16string pnpName;
    DWORD pnpCode = 0;
    const bool rtm = isRTMModem(nullptr) && TapiHelp::Modems::hasPnP(&pnpName, &pnpCode);
    if (rtm)
        stored.CONN_TYPEId = LONG(pnpCode);
    CChooserApp* app = CChooserApp::Get();
    if (!(app && app->isPhoneEdition()) && !rtm) {
        SelectByData(kPhoneList, stored.PHONEId);
        FillProtocols(stored.PHONEId);
    } else {
        // Initialize has already picked the phone here, so the stored phone is ignored and the
        // protocols are built for the one selected.
        FillProtocols(selectedData(kPhoneList));
    }
    SelectByData(kProtocolList, stored.PROTOCOLId);
    SelectByData(kDeviceList, stored.CONN_TYPEId);
}

// Like selectStored, but networks are refilled just when the country or SIM moved. Right after
// Initialize nothing is selected, so any country or SIM found in its list counts as moved.
void CAssistantView::SetComboValues(const CURRENT_SELECTION& selection) {
    LogScope scope(u"SetComboValues");
    if (SelectByData(kCountryList, selection.COUNTRYId))
        FillNetworks(selection.COUNTRYId);
    if (SelectByData(kSimList, selection.SIMId))
        SyncToSim(selection.SIMId, FALSE);
    SelectByData(kNetworkList, selection.ISPId);
    CChooserApp* app = CChooserApp::Get();
    if (!(app && app->isPhoneEdition()) && !isRTMModem(nullptr)) {
        SelectByData(kPhoneList, selection.PHONEId);
        FillProtocols(selection.PHONEId);
    }
    SelectByData(kDeviceList, selection.CONN_TYPEId);
    // Comes after FillProtocols, which makes a choice of its own.
    SelectByData(kProtocolList, selection.PROTOCOLId);
    plat::ui::checkDlgButton(window(), kAutoDetectBox, selection.AUTODETECT == 1 ? BST_CHECKED : 0);
    showDetectButton(selection.AUTODETECT == 1);
}

void CAssistantView::updateEditButton() {
    LONG sim = selectedData(kSimList);
    // The placeholder is excluded by its own test, so its data value doesn't matter to the range
    // check.
    bool userNetwork = sim >= kFirstUserNetwork && sim != kPlaceholderData;
    plat::ui::showWindow(control(kEditNetworkButton), userNetwork ? plat::ui::SW_SHOW : plat::ui::SW_HIDE);
}

namespace {

// "Location:", "Network:" and "Connection:" are written in bold 13-pixel Arial.
constexpr LONG kLabelFontHeight = 13;

std::shared_ptr<const plat::gdi::Font> LabelFont() {
    // Created on the first call and kept from then on. WM_SETFONT does not hand ownership to the
    // control, so the font must outlive the labels that use it.
    static const std::shared_ptr<const plat::gdi::Font> font = [] {
        plat::gdi::LogFont description;
        description.height = kLabelFontHeight;
        description.weight = plat::gdi::FW_BOLD;
        description.faceName = u"Arial";
        return plat::gdi::Font::create(description);
    }();
    return font;
}

}  // namespace

void CAssistantView::onInitialUpdate() {
    if (const auto& font = LabelFont()) {
        for (int label : {kLocationLabel, kNetworkLabel, kConnectionLabel})
            plat::ui::sendMessage(control(label), WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    }
    // Lists must be filled before stored values can be selected, and updateEditButton below
    // depends on the SIM selected here.
    Initialize();
    SetInitialValues();
    m_editButton.subclass(window(), kEditNetworkButton);
    m_editButton.loadBitmaps(chooserResources().instance(), kEditPicture, kEditPicture);
    updateEditButton();
    CMainFrame* frame = mainFrame();
    if (frame->IsCorporate() && !frame->IsAreaAllowed(kAreaMailWizard))
        plat::ui::showWindow(control(kMailWizardButton), plat::ui::SW_HIDE);
    frame->SetExportEnabled(ExportWanted());
}

bool CAssistantView::anyPlaceholder() const {
    for (int list : {kCountryList, kNetworkList, kSimList, kProtocolList, kDeviceList, kPhoneList}) {
        // Covers both the placeholder at index 0 and -1 for no selection. Hidden lists are tested
        // as well.
        if (selectedIndex(control(list)) <= 0)
            return true;
    }
    return false;
}

// Checks run from the form to the database to roaming, and nothing is written until they have
// passed. TRUE means the entry was built and the home view is shown; on FALSE the form stays open.
BOOL CAssistantView::ApplySelection() {
    CChooserApp* app = CChooserApp::Get();
    // Tested before anyPlaceholder, whose message would ask the user to fill in a phone list that
    // is hidden.
    if (app && app->isPhoneEdition() && selectedIndex(control(kPhoneList)) <= 0) {
        ShowChooserMessage(window(), ChooserText(kNoPhoneForEdition), MB_OK | MB_ICONHAND);
        return FALSE;
    }
    if (anyPlaceholder()) {
        ShowChooserMessage(window(), LoadChooserString(kTextSelectAllFields), MB_OK);
        return FALSE;
    }
    CURRENT_SELECTION selection{};
    GetSelection(&selection);
    CQVRDatabase db;
    struct Wanted {
        LONG id;
        CONN_ELEM kind;
    };
    for (const Wanted& wanted :
         {Wanted{selection.PHONEId, ELEM_PHONE}, Wanted{selection.ISPId, ELEM_ISP},
          Wanted{selection.COUNTRYId, ELEM_COUNTRY}, Wanted{selection.PROTOCOLId, ELEM_PROTOCOL}}) {
        // An id that the database does not hold ends the attempt without a message.
        if (!found(db.Find(DWORD(wanted.id), wanted.kind)))
            return FALSE;
    }
    // A network other than the SIM's own counts as roaming, so the restriction doesn't matter when
    // both ids are equal.
    if (selection.ISPId != selection.SIMId && IsRoamingDisabled() == 1) {
        ShowChooserMessage(window(), ChooserText(kRoamingDisabled), MB_OK);
        return FALSE;
    }
    // The stored selection and the dedicated entry stay in step: when the
    // entry cannot be built for the new choice, the old choice is put back
    // and the old entry rebuilt from it.
    CURRENT_SELECTION previous{};
    const BOOL hadPrevious = ReadSelection(&previous);
    // AddConnection is given no selection, so the new choice has to be stored before the call.
    WriteSelection(&selection);
    DWORD status = 0;
    if (AddConnection(&status, window())) {
        mainFrame()->ShowHomeView();
        return TRUE;
    }
    if (hadPrevious) {
        WriteSelection(&previous);
        // The rebuild's status goes to a separate variable, so `status` still tells why the new
        // choice failed.
        DWORD ignored = 0;
        AddConnection(&ignored, window());
    }
    // A user who cancelled knows why there is no connection, so no message is shown.
    if (status != QVR_STATUS_USER_CANCEL)
        ShowChooserMessage(window(), ErrorText(status, g_dwLastError), MB_OK | MB_ICONHAND);
    return FALSE;
}

void CAssistantView::onAutoDetectClicked() {
    CURRENT_SELECTION selection{};
    GetSelection(&selection);
    // The box already shows its new state when the click is handled, so this is what the user just
    // asked for.
    const bool ticked = plat::ui::isDlgButtonChecked(window(), kAutoDetectBox) == BST_CHECKED;
    // Auto Detect cannot be combined with the built-in phone modem, so the tick is taken back and
    // the button hidden before the message appears.
    if (DWORD(selection.CONN_TYPEId) == TapiHelp::kBuiltInPhoneModemCode && ticked) {
        plat::ui::checkDlgButton(window(), kAutoDetectBox, 0);
        showDetectButton(false);
        ShowChooserMessage(window(), LoadChooserString(kTextNoAutoDetect), MB_OK);
        return;
    }
    showDetectButton(ticked);
}

void CAssistantView::onDetect() {
    CURRENT_SELECTION selection{};
    GetSelection(&selection);
    DWORD status = 0;
    BOOL newNetwork = FALSE;
    if (DetectPhone(&selection, &status, 0, &newNetwork)) {
        // A new network is missing from the lists, so they are refilled before SetComboValues
        // looks for its id.
        if (newNetwork)
            Initialize();
        SetComboValues(selection);
    }
    updateEditButton();
}

void CAssistantView::onEditNetwork() {
    CURRENT_SELECTION selection{};
    // Taken before the dialog because Initialize clears the lists; SetComboValues puts the choice
    // back afterwards.
    GetSelection(&selection);
    if (EditNewNetworkDlg(DWORD(selectedData(kSimList))) == 1) {
        Initialize();
        SetComboValues(selection);
    }
    updateEditButton();
}

void CAssistantView::onPersonalNetwork() {
    if (anyPlaceholder()) {
        ShowChooserMessage(window(), LoadChooserString(kTextSelectAllFields), MB_OK);
        return;
    }
    LONG isp = selectedData(kNetworkList);
    if (isp == kPlaceholderData) {
        ShowChooserMessage(window(), LoadChooserString(kTextSelectValidNetwork), MB_OK);
        return;
    }
    // The second argument is TRUE for any protocol other than GPRS.
    CPersonalNetworkDlg dialog(DWORD(isp), selectedData(kProtocolList) != kProtocolGprs ? TRUE : FALSE);
    UseChooserTemplate(dialog);
    if (dialog.DoModal() == plat::ui::IDOK) {
        // The dialog may have changed the network's override, so the list is rebuilt to renew the
        // marks. That drops the selection, which is restored by id.
        FillNetworks(selectedData(kCountryList));
        SelectByData(kNetworkList, isp);
    }
    // Runs after a cancelled dialog too.
    mainFrame()->SetExportEnabled(ExportWanted());
}

// Returns true just for the notification a control is handled for: a selection change for the
// lists, a click for the buttons. Other codes from the same control are reported as unhandled.
bool CAssistantView::onControl(int id, WORD code) {
    const bool selectionChanged = code == CBN_SELCHANGE;
    const bool clicked = code == BN_CLICKED;
    switch (id) {
    case kCountryList:
        if (selectionChanged) {
            LONG network = selectedData(kNetworkList);
            FillNetworks(selectedData(kCountryList));
            selectIndex(control(kNetworkList), 0);
            // The old network belongs to the old country and is dropped, unless it is the SIM's
            // own, which FillNetworks offers under any country.
            if (selectedData(kSimList) == network)
                SelectByData(kNetworkList, network);
        }
        return selectionChanged;
    case kSimList:
        if (selectionChanged) {
            SyncToSim(selectedData(kSimList), TRUE);
            updateEditButton();
        }
        return selectionChanged;
    case kNetworkList:
        if (selectionChanged) {
            if (selectedIndex(control(kPhoneList)) > 0)
                FillProtocols(selectedData(kPhoneList));
            // Gathered after FillProtocols so that it holds the protocol now selected.
            // RoamSettings receives it by pointer, and the network id found in it afterwards is
            // selected.
            CURRENT_SELECTION selection{};
            GetSelection(&selection);
            RoamSettings(&selection);
            SelectByData(kNetworkList, selection.ISPId);
        }
        return selectionChanged;
    case kPhoneList:
        if (selectionChanged)
            FillProtocols(selectedData(kPhoneList));
        return selectionChanged;
    case kDeviceList:
        // Keeps the same rule as onAutoDetectClicked when the device changes after the box was
        // ticked, but without a message.
        if (selectionChanged && DWORD(selectedData(kDeviceList)) == TapiHelp::kBuiltInPhoneModemCode &&
            plat::ui::isDlgButtonChecked(window(), kAutoDetectBox) == BST_CHECKED) {
            plat::ui::checkDlgButton(window(), kAutoDetectBox, 0);
            showDetectButton(false);
        }
        return selectionChanged;
    case kAutoDetectBox:
        if (clicked)
            onAutoDetectClicked();
        return clicked;
    case kDetectButton:
        if (clicked)
            onDetect();
        return clicked;
    case kEditNetworkButton:
        if (clicked)
            onEditNetwork();
        return clicked;
    case kOkButton:
        if (clicked)
            ApplySelection();
        return clicked;
    case kCancelButton:
        if (clicked)
            mainFrame()->ShowHomeView();
        return clicked;
    case kMailWizardButton:
        if (clicked)
            mainFrame()->ShowMailView();
        return clicked;
    default: return false;
    }
}

void CAssistantView::onSettingChange(WPARAM flag) {
    // The input panel came up or went: the lower lists stay reachable.
    if (flag == kInputPanelChange) {
        scrollTo(kInputPanelScroll);
        invalidate();
    }
}

bool CAssistantView::onCommand(UINT command) {
    if (command == kCommandPersonalNetwork) {
        onPersonalNetwork();
        return true;
    }
    return false;
}
