/*
 * Shows one network provider record for editing and stores it on OK. The window procedure finds
 * its object through DWL_USER and hands the work to the members: onInitDialog loads the record
 * with id m_ispId if there is one, showPage switches between the GSM and GPRS controls, and onOk
 * checks the input and writes the record. The operator code in m_mccMnc is not editable; it
 * decides whether the country is already known or has to be added first. ForNewNetwork prepares
 * the dialog for a network not stored yet.
 */
#include "core/connection/dialogs/NetworkSettingsDlg.h"

#include <string>
#include <vector>

#include "core/connection/RecordText.h"
#include "core/connection/dialogs/AddressFields.h"
#include "core/connection/dialogs/ConnectionDialogs.h"
#include "core/connection/dialogs/NetworkDialogIds.h"
#include "core/connection/dialogs/NetworkDialogTemplates.h"
#include "core/connection/dialogs/RecordIds.h"
#include "core/connection/dialogs/ScrambledField.h"
#include "core/database/CQVRDatabase.h"
#include "core/services/Language.h"
#include "platform/text/WideText.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

namespace {

constexpr size_t kMccDigits = 3;
// An operator code is a three-digit country code (MCC) followed by the network code (MNC). Five
// digits keep two of the MNC, so 310260 is held as 31026.
constexpr size_t kMccMncDigits = 5;
constexpr size_t kShortCodeChars = 2;
constexpr char16_t kDeviceProviderMark[] = u"80";

// These are also the tab indexes: the selected index goes straight to showPage, so the tabs have
// to be inserted in this order.
constexpr int kGsmPage = 0;
constexpr int kGprsPage = 1;
constexpr int kGsmControls[] = {IDC_NS_PHONE_LABEL,        IDC_NS_PHONE,        IDC_NS_GSM_USER_LABEL, IDC_NS_GSM_USER,
                                IDC_NS_GSM_PASSWORD_LABEL, IDC_NS_GSM_PASSWORD, IDC_NS_HSCSD};
constexpr int kGprsControls[] = {IDC_NS_APN_LABEL,           IDC_NS_APN,
                                 IDC_NS_GPRS_USER_LABEL,     IDC_NS_GPRS_USER,
                                 IDC_NS_GPRS_PASSWORD_LABEL, IDC_NS_GPRS_PASSWORD};

void limitText(HWND dialog, int id, size_t chars) { sendDlgItemMessage(dialog, id, EM_LIMITTEXT, WPARAM(chars), 0); }

template <size_t N>
constexpr size_t plainCapacity(const WCHAR (&)[N]) {
    // The length comes from the record's own array, so the limit follows its layout; one place is
    // kept for the terminating zero. A field of 32 characters would allow 31.
    return N - 1;
}

void addTab(HWND tabs, int index, const char16_t* text) {
    TCITEM item;
    // Only the members named in the mask are read, so the rest of the structure can stay unset.
    item.mask = TCIF_TEXT;
    // TCITEM also serves for reading text back and so wants a writable pointer; inserting a tab
    // does not write through it.
    item.pszText = const_cast<char16_t*>(text);
    sendMessage(tabs, TCM_INSERTITEM, WPARAM(index), reinterpret_cast<LPARAM>(&item));
}

// The country whose MCC is the first three digits of the operator code.
bool findCountry(CQVRDatabase& db, const std::u16string& mccMnc, DWORD* id, COUNTRY* country) {
    // The length is tested first, so an empty or shorter code counts as an unknown country without
    // a database search.
    return mccMnc.size() >= kMccDigits && db.findCountryWithIMSI(mccMnc, id, country);
}

// The ids of every record of a kind.
template <class Record>
std::vector<DWORD> storedIds(CQVRDatabase& db, CONN_ELEM kind, BOOL (CQVRDatabase::*get)(Record*, LONG, int)) {
    std::vector<DWORD> ids;
    WORD count = db.GetRecordCount(kind);
    // kCountUnavailable is a marker and not a number of records, so it must not be used as a loop
    // limit; the result is then empty.
    for (WORD i = 0; count != CQVRDatabase::kCountUnavailable && i < count; ++i) {
        Record record{};
        // A record that cannot be read is skipped, so there may be fewer ids than the count says.
        if ((db.*get)(&record, i, 0))
            ids.push_back(record.id);
    }
    return ids;
}

}  // namespace

CNetworkSettingsDlg CNetworkSettingsDlg::ForNewNetwork(const std::u16string& operatorCode, const std::u16string& name) {
    CQVRDatabase db;
    // The id is picked from those already stored, but nothing is written until OK. onInitDialog
    // normally finds no record under it and so keeps the name and code set here.
    CNetworkSettingsDlg dlg(NextRecordId(storedIds(db, ELEM_ISP, &CQVRDatabase::GetISP), kFirstUserNetworkId));
    dlg.m_networkName = name;
    // Providers are found by the first five digits of a code.
    dlg.m_mccMnc = operatorCode.substr(0, kMccMncDigits);
    return dlg;
}

int CNetworkSettingsDlg::DoModal() {
    // The object itself is the dialog's parameter, so it must stay in place until this modal call
    // returns. A result of -1, when the dialog could not be made, becomes IDCANCEL below.
    INT_PTR result = RunNetworkDialog(IDD_NETWORK_SETTINGS, procedure, reinterpret_cast<LPARAM>(this));
    return result == IDOK ? IDOK : IDCANCEL;
}

BOOL CNetworkSettingsDlg::procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null for messages that arrive before WM_INITDIALOG has stored the object, hence the checks
    // in the cases below.
    auto* self = reinterpret_cast<CNetworkSettingsDlg*>(getWindowLong(dialog, DWL_USER));
    switch (message) {
    case WM_INITDIALOG:
        setWindowLong(dialog, DWL_USER, lParam);
        self = reinterpret_cast<CNetworkSettingsDlg*>(lParam);
        // Must be set before onInitDialog, which reaches its controls through dialog_.
        self->dialog_ = dialog;
        self->onInitDialog();
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // TCN_SELCHANGE is sent after the selection has moved, so TCM_GETCURSEL already gives the
        // new page.
        if (self && header && header->idFrom == UINT_PTR(IDC_NS_TABS) && header->code == TCN_SELCHANGE)
            self->showPage(int(sendDlgItemMessage(dialog, IDC_NS_TABS, TCM_GETCURSEL, 0, 0)));
        return FALSE;
    }
    case WM_COMMAND:
        if (!self)
            return FALSE;
        if (LOWORD(wParam) == IDOK) {
            int result = IDOK;
            // FALSE keeps the dialog open so that the input can be corrected; with TRUE, result
            // tells whether the dialog ends as IDOK or, after a failed store, as IDCANCEL.
            if (self->onOk(&result))
                endDialog(dialog, result);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            endDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        if (self)
            self->dialog_ = nullptr;
        return FALSE;
    default: return FALSE;
    }
}

void CNetworkSettingsDlg::onInitDialog() {
    HWND tabs = getDlgItem(dialog_, IDC_NS_TABS);
    addTab(tabs, kGsmPage, u"GSM / HSCSD");
    addTab(tabs, kGprsPage, u"GPRS");
    sendMessage(tabs, TCM_SETCURSEL, kGsmPage, 0);
    // Setting the selection by message sends no TCN_SELCHANGE, so the page has to be shown
    // explicitly.
    showPage(kGsmPage);

    // Both records first serve only for the sizes of their fields and are filled from the database
    // further down.
    ISP isp{};
    COUNTRY country{};
    limitText(dialog_, IDC_NS_NAME, plainCapacity(isp.name));
    limitText(dialog_, IDC_NS_COUNTRY, plainCapacity(country.name));
    // The two names are stored as plain text and these fields in scrambled form, so each kind gets
    // the limit of its own storage.
    limitText(dialog_, IDC_NS_PHONE, ScrambledCapacity(isp.dialHome));
    limitText(dialog_, IDC_NS_GSM_USER, ScrambledCapacity(isp.dialUpUser));
    limitText(dialog_, IDC_NS_GSM_PASSWORD, ScrambledCapacity(isp.dialUpPassword));
    limitText(dialog_, IDC_NS_APN, ScrambledCapacity(isp.apn));
    limitText(dialog_, IDC_NS_GPRS_USER, ScrambledCapacity(isp.gprsUser));
    limitText(dialog_, IDC_NS_GPRS_PASSWORD, ScrambledCapacity(isp.gprsPassword));
    LimitAddressFields(dialog_);

    CQVRDatabase db;
    // As a signed value, a failed search shows up as negative, and the read after it is skipped.
    LONG index = LONG(db.Find(m_ispId, ELEM_ISP));
    bool stored = index >= 0 && db.GetISP(&isp, index, 1);
    if (stored) {
        // The stored name and code replace those held by the object, and this has to happen before
        // the country is looked up by m_mccMnc.
        m_networkName = recordText(isp.name);
        m_mccMnc = recordText(isp.mccMnc);
        setDlgItemText(dialog_, IDC_NS_PHONE, recordText(isp.dialHome));
        setDlgItemText(dialog_, IDC_NS_GSM_USER, recordText(isp.dialUpUser));
        setDlgItemText(dialog_, IDC_NS_GSM_PASSWORD, recordText(isp.dialUpPassword));
        setDlgItemText(dialog_, IDC_NS_APN, recordText(isp.apn));
        setDlgItemText(dialog_, IDC_NS_GPRS_USER, recordText(isp.gprsUser));
        setDlgItemText(dialog_, IDC_NS_GPRS_PASSWORD, recordText(isp.gprsPassword));
        FillAddressRow(dialog_, IDC_PRIMARY_ADDRESS, recordText(isp.gprsDnsPrimary));
        FillAddressRow(dialog_, IDC_SECONDARY_ADDRESS, recordText(isp.gprsDnsSecondary));
        checkDlgButton(dialog_, IDC_NS_HSCSD, isp.hscsd == 1 ? BST_CHECKED : BST_UNCHECKED);
    }
    setDlgItemText(dialog_, IDC_NS_NAME, m_networkName);

    DWORD countryId = 0;
    m_countryKnown = findCountry(db, m_mccMnc, &countryId, &country);
    if (m_countryKnown) {
        m_countryId = countryId;
        setDlgItemText(dialog_, IDC_NS_COUNTRY, recordText(country.name));
        // The name of a known country is only displayed: onOk adds a country only when none was
        // found, so an edit here would be lost.
        enableWindow(getDlgItem(dialog_, IDC_NS_COUNTRY), FALSE);
    } else {
        setDlgItemText(dialog_, IDC_NS_COUNTRY, LoadLocalString(IDS_NEW_COUNTRY));
    }
}

// Controls are hidden, never cleared, so what was typed on one page survives a change of tab and
// onOk can read both pages.
void CNetworkSettingsDlg::showPage(int page) {
    for (int id : kGsmControls)
        showWindow(getDlgItem(dialog_, id), page == kGsmPage ? SW_SHOW : SW_HIDE);
    for (int id : kGprsControls)
        showWindow(getDlgItem(dialog_, id), page == kGprsPage ? SW_SHOW : SW_HIDE);
    ShowAddressFields(dialog_, page == kGprsPage);
}

BOOL CNetworkSettingsDlg::onOk(int* result) {
    std::u16string name = dlgItemText(dialog_, IDC_NS_NAME);
    std::u16string countryName = dlgItemText(dialog_, IDC_NS_COUNTRY);
    std::u16string phone = dlgItemText(dialog_, IDC_NS_PHONE);
    std::u16string gsmUser = dlgItemText(dialog_, IDC_NS_GSM_USER);
    std::u16string gsmPassword = dlgItemText(dialog_, IDC_NS_GSM_PASSWORD);
    bool hscsd = isDlgButtonChecked(dialog_, IDC_NS_HSCSD) == BST_CHECKED;
    std::u16string apn = dlgItemText(dialog_, IDC_NS_APN);
    std::u16string gprsUser = dlgItemText(dialog_, IDC_NS_GPRS_USER);
    std::u16string gprsPassword = dlgItemText(dialog_, IDC_NS_GPRS_PASSWORD);
    AddressNumbers primary = ReadAddressRow(dialog_, IDC_PRIMARY_ADDRESS);
    AddressNumbers secondary = ReadAddressRow(dialog_, IDC_SECONDARY_ADDRESS);

    if (countryName.empty()) {
        ShowMessageString(IDS_COUNTRY_EMPTY, MB_OK);
        return FALSE;
    }
    // A phone number alone completes the GSM page; user name and password may stay empty.
    bool gsmComplete = !phone.empty();
    bool addressesValid = AddressRuleHolds(primary, secondary);
    // With an APN, a wrong address and no phone number, neither page is complete and the first
    // message below appears. With a phone number as well, the GSM page would pass, and the
    // separate address check stops the save.
    bool gprsComplete = !apn.empty() && addressesValid;
    if (!gsmComplete && !gprsComplete) {
        ShowMessageString(IDS_COMPLETE_ONE_PAGE, MB_OK);
        return FALSE;
    }
    if (!apn.empty() && !addressesValid) {
        // The GPRS page was filled in with a wrong address: it would be
        // dropped without a word, so the address is asked for again.
        ShowMessageString(IDS_DNS_RANGE, MB_OK);
        return FALSE;
    }

    CQVRDatabase db;
    // The country comes first because the provider record carries its id, which addCountry puts in
    // m_countryId.
    if (!m_countryKnown) {
        if (!addCountry(db, countryName)) {
            *result = IDCANCEL;
            return TRUE;
        }
        m_countryKnown = true;
    }

    // The record is built from zero and not from the stored one, so a page that is not complete is
    // saved with empty fields.
    ISP isp{};
    plat::copyToField(isp.name, std::size(isp.name), name);
    if (gsmComplete) {
        StoreScrambled(isp.dialHome, phone);
        // The dialog has a single phone field, so the same number serves at home and abroad.
        StoreScrambled(isp.dialAbroad, phone);
        StoreScrambled(isp.dialUpUser, gsmUser);
        StoreScrambled(isp.dialUpPassword, gsmPassword);
    }
    if (gprsComplete) {
        StoreScrambled(isp.gprsUser, gprsUser);
        StoreScrambled(isp.gprsPassword, gprsPassword);
        StoreScrambled(isp.apn, apn);
        StoreScrambled(isp.gprsDnsPrimary, FormatAddress(primary));
        StoreScrambled(isp.gprsDnsSecondary, FormatSecondaryAddress(secondary));
    }
    isp.id = m_ispId;
    isp.countryId = m_countryId;
    StoreScrambled(isp.mccMnc, m_mccMnc);
    StoreScrambled(isp.carried318, kDeviceProviderMark);
    isp.hscsd = hscsd ? 1 : 0;
    // One bit for each kind of connection offered: a phone number and an APN with HSCSD unticked
    // give the GSM and GPRS bits together.
    isp.protocols =
        (gsmComplete ? kProtocolBitGsm : 0) | (hscsd ? kProtocolBitHscsd : 0) | (gprsComplete ? kProtocolBitGprs : 0);
    // The object takes over the typed name whether or not the store below succeeds.
    m_networkName = name;
    *result = db.AddISP(isp) ? IDOK : IDCANCEL;
    return TRUE;
}

// Adds a country for the current operator code. m_countryId changes only on success; on failure
// onOk ends the dialog without storing the provider.
bool CNetworkSettingsDlg::addCountry(CQVRDatabase& db, const std::u16string& name) {
    COUNTRY country{};
    country.id = NextRecordId(storedIds(db, ELEM_COUNTRY, &CQVRDatabase::GetCountry), kFirstUserCountryId);
    plat::copyToField(country.name, std::size(country.name), name);
    std::string idText = std::to_string(country.id);
    // The decimal digits are plain ASCII, so widening them one by one gives the correct UTF-16
    // text.
    plat::copyToField(country.idText, std::size(country.idText), std::u16string(idText.begin(), idText.end()));
    // The first two characters of the typed name stand in as the short code, so "Germany" gives
    // "Ge".
    StoreScrambled(country.shortCode, std::u16string_view(name).substr(0, kShortCodeChars));
    // Code 26201 gives 262. A code shorter than three digits is taken as it is, since substr stops
    // at the end of the text.
    StoreScrambled(country.mcc, std::u16string_view(m_mccMnc).substr(0, kMccDigits));
    // The new record is also looked up again, so the id is handed on only if the database can find
    // it.
    if (!db.AddCountry(&country, 1) || LONG(db.Find(country.id, ELEM_COUNTRY)) < 0)
        return false;
    m_countryId = country.id;
    return true;
}
