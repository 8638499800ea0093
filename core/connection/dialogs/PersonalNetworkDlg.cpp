/*
 * Runs a modal editor for one OVERRIDE record, picked by provider id and connection kind. The
 * static procedure finds its object through the dialog's user data and passes the commands on to
 * it. Opening fills the provider list, then the kind list, then the fields; the first two steps
 * may change m_ispId and m_dialUp to what their lists really show, so the order matters. A change
 * in either list repeats the steps that depend on it. Saving builds a new record from the fields
 * and deleting removes the stored one.
 */
#include "core/connection/dialogs/PersonalNetworkDlg.h"

#include <string>

#include "core/connection/DisableLists.h"
#include "core/connection/RecordText.h"
#include "core/connection/dialogs/AddressFields.h"
#include "core/connection/dialogs/ChoiceLists.h"
#include "core/connection/dialogs/NetworkDialogIds.h"
#include "core/connection/dialogs/NetworkDialogTemplates.h"
#include "core/connection/dialogs/ScrambledField.h"
#include "core/connection/link/RoamingDecision.h"
#include "core/database/CQVRDatabase.h"
#include "core/databaseui/DatabaseMessages.h"
#include "platform/text/WideText.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

namespace {

constexpr char16_t kDialUpKindName[] = u"GSM / HSCSD";

bool isChecked(HWND dialog, int id) { return isDlgButtonChecked(dialog, id) == BST_CHECKED; }

void setChecked(HWND dialog, int id, bool checked) {
    checkDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

// Whether the provider's protocol flags offer protocol p (1 to 3).
bool offersProtocol(DWORD flags, DWORD p) { return ((flags >> 4) & (1u << (4 - p))) != 0; }

}  // namespace

int CPersonalNetworkDlg::DoModal() {
    // Taken before the lists are filled, so StillOnInitialChoice() also reports false when the
    // opening choice was not listed and another one took its place.
    m_initialIspId = m_ispId;
    m_initialDialUp = m_dialUp;
    INT_PTR result = RunNetworkDialog(IDD_PERSONAL_NETWORK, procedure, reinterpret_cast<LPARAM>(this), m_source);
    return result == IDOK ? IDOK : IDCANCEL;
}

BOOL CPersonalNetworkDlg::procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CPersonalNetworkDlg*>(getWindowLong(dialog, DWL_USER));
    if (message == WM_INITDIALOG) {
        setWindowLong(dialog, DWL_USER, lParam);
        self = reinterpret_cast<CPersonalNetworkDlg*>(lParam);
        // Must be set before onInitDialog(), as that method and its helpers reach the controls
        // through dialog_.
        self->dialog_ = dialog;
        self->onInitDialog();
        return TRUE;
    }
    // Messages can arrive before WM_INITDIALOG has stored the object; they are left to the default
    // handling.
    if (!self)
        return FALSE;
    if (message == WM_DESTROY) {
        // The child windows still exist while their parent handles WM_DESTROY, so the edit fields
        // can get their own procedures back here.
        self->edits_.restore();
        self->dialog_ = nullptr;
        return FALSE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDC_PN_NETWORK:
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            LONG ispId = SelectedItemData(dialog, IDC_PN_NETWORK);
            if (ispId != -1) {
                self->m_ispId = DWORD(ispId);
                // Another provider may offer other kinds. The kind list comes first because it may
                // switch m_dialUp, which load() then uses to find the record.
                self->fillKinds();
                self->load();
            }
        }
        return FALSE;
    case IDC_PN_KIND:
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            LONG kind = SelectedItemData(dialog, IDC_PN_KIND);
            if (kind != -1) {
                self->m_dialUp = kind == LONG(kOverrideDialUp) ? TRUE : FALSE;
                self->load();
            }
        }
        return FALSE;
    case IDC_PN_QUERY_DNS: self->updateAddressVisibility(); return FALSE;
    case IDC_PN_SAVE:
        // A false result needs nothing more here: either a bad address keeps the dialog open, or
        // save() has already ended it with IDCANCEL.
        if (self->save())
            endDialog(dialog, IDOK);
        return TRUE;
    case IDC_PN_DELETE:
        // The dialog ends with IDOK even when there was no record to delete.
        self->remove();
        endDialog(dialog, IDOK);
        return TRUE;
    case IDCANCEL: endDialog(dialog, IDCANCEL); return TRUE;
    default: return FALSE;
    }
}

void CPersonalNetworkDlg::onInitDialog() {
    // Read before load() can overwrite the label with "APN:"; load() puts this text back when the
    // kind is dial-up.
    phoneLabel_ = dlgItemText(dialog_, IDC_PN_NUMBER_LABEL);
    edits_.attach(dialog_, {IDC_PN_USER, IDC_PN_PASSWORD, IDC_PN_NUMBER, IDC_PRIMARY_ADDRESS, IDC_PRIMARY_ADDRESS + 1,
                            IDC_PRIMARY_ADDRESS + 2, IDC_PRIMARY_ADDRESS + 3, IDC_SECONDARY_ADDRESS,
                            IDC_SECONDARY_ADDRESS + 1, IDC_SECONDARY_ADDRESS + 2, IDC_SECONDARY_ADDRESS + 3});
    // This record only lends its array sizes. A scrambled field needs two digits per character and
    // a terminator, so an array of 64 would allow (64 - 1) / 2 = 31 typed characters.
    OVERRIDE limits{};
    sendDlgItemMessage(dialog_, IDC_PN_USER, EM_LIMITTEXT, ScrambledCapacity(limits.dialUpUser), 0);
    sendDlgItemMessage(dialog_, IDC_PN_PASSWORD, EM_LIMITTEXT, ScrambledCapacity(limits.dialUpPassword), 0);
    LimitAddressFields(dialog_);
    fillNetworks();
    fillKinds();
    load();
}

void CPersonalNetworkDlg::fillNetworks() {
    ChoiceList networks;
    CQVRDatabase db;
    WORD count = db.GetRecordCount(ELEM_ISP);
    // An unavailable count skips the loop and offers no providers, and a record that cannot be
    // read is left out without ending the list.
    for (WORD i = 0; count != CQVRDatabase::kCountUnavailable && i < count; ++i) {
        ISP isp{};
        if (db.GetISP(&isp, i, 1))
            networks.emplace_back(recordText(isp.name), LONG(isp.id));
    }
    // The list shows the provider being edited; when it is not there the
    // first provider is shown, and edited.
    LONG shown = FillChoiceList(dialog_, IDC_PN_NETWORK, networks, LONG(m_ispId));
    if (shown != -1)
        m_ispId = DWORD(shown);
}

void CPersonalNetworkDlg::fillKinds() {
    ISP isp{};
    CQVRDatabase db;
    bool haveIsp = ReadIspById(&db, m_ispId, &isp) != FALSE;
    // A provider that cannot be read counts as offering no protocol, so the kind list gets no
    // entries.
    DWORD flags = haveIsp ? isp.protocols : 0;
    DWORD countryId = haveIsp ? isp.countryId : 0;
    ChoiceList kinds;
    bool dialUpListed = false;
    bool gprsListed = false;
    WORD count = db.GetRecordCount(ELEM_PROTOCOL);
    for (WORD i = 0; count != CQVRDatabase::kCountUnavailable && i < count; ++i) {
        PROTOCOL protocol{};
        if (!db.GetProtocol(&protocol, i, 1))
            continue;
        DWORD p = protocol.id;
        // The range check has to come first, since it keeps the shift in offersProtocol() between
        // 1 and 3. With flags 0xA0 the shifted value is binary 1010: protocol 1 tests bit 3 and
        // protocol 3 tests bit 1, so both are offered, while protocol 2 tests bit 2 and is not.
        if (p < 1 || p > 3 || !offersProtocol(flags, p) || IsProtocolDisabled(countryId, m_ispId, p))
            continue;
        // Protocols 1 and 2 share a single dial-up entry, and the two listed flags keep either
        // kind from appearing twice. The list data is the override kind, not the protocol id.
        if (p == 3 && !gprsListed) {
            kinds.emplace_back(recordText(protocol.name), LONG(kOverrideGprs));
            gprsListed = true;
        } else if (p != 3 && !dialUpListed) {
            kinds.emplace_back(kDialUpKindName, LONG(kOverrideDialUp));
            dialUpListed = true;
        }
    }
    // As with the network, the kind edited is the one the list shows.
    LONG shown = FillChoiceList(dialog_, IDC_PN_KIND, kinds, LONG(kind()));
    if (shown != -1)
        m_dialUp = shown == LONG(kOverrideDialUp) ? TRUE : FALSE;
}

// Shows the stored record of the current provider and kind. Everything is cleared first, so text
// typed for the previous choice is dropped and a choice without a record starts blank.
void CPersonalNetworkDlg::load() {
    for (int id : {IDC_PN_USER, IDC_PN_PASSWORD, IDC_PN_NUMBER})
        setDlgItemText(dialog_, id, u"");
    ClearAddressFields(dialog_);
    setChecked(dialog_, IDC_PN_ACTIVE, false);

    OVERRIDE record{};
    CQVRDatabase db;
    LONG index = db.FindOverride(m_ispId, kind());
    // A record that is found but cannot be read is treated like one that does not exist.
    bool have = index >= 0 && db.GetOverride(&record, index, 1);
    HWND queryDns = getDlgItem(dialog_, IDC_PN_QUERY_DNS);
    if (!m_dialUp) {
        setDlgItemText(dialog_, IDC_PN_NUMBER_LABEL, u"APN:");
        // One edit field serves for both the APN and the phone number, so its limit has to be set
        // again for the kind being shown.
        sendDlgItemMessage(dialog_, IDC_PN_NUMBER, EM_LIMITTEXT, ScrambledCapacity(record.apn), 0);
        enableWindow(queryDns, TRUE);
        setChecked(dialog_, IDC_PN_QUERY_DNS, false);
        if (have) {
            setChecked(dialog_, IDC_PN_ACTIVE, record.active != 0);
            setDlgItemText(dialog_, IDC_PN_USER, recordText(record.gprsUser));
            setDlgItemText(dialog_, IDC_PN_PASSWORD, recordText(record.gprsPassword));
            setDlgItemText(dialog_, IDC_PN_NUMBER, recordText(record.apn));
            std::u16string primary = recordText(record.dnsPrimary);
            // No flag is stored for this check box: an empty primary address stands for it. save()
            // writes empty addresses when the box is ticked, so the choice survives a round trip.
            if (primary.empty())
                setChecked(dialog_, IDC_PN_QUERY_DNS, true);
            else
                FillAddressRow(dialog_, IDC_PRIMARY_ADDRESS, primary);
            FillAddressRow(dialog_, IDC_SECONDARY_ADDRESS, recordText(record.dnsSecondary));
        }
    } else {
        setDlgItemText(dialog_, IDC_PN_NUMBER_LABEL, phoneLabel_.c_str());
        sendDlgItemMessage(dialog_, IDC_PN_NUMBER, EM_LIMITTEXT, ScrambledCapacity(record.dialNumber), 0);
        // Dial-up records carry no name servers here, so the box is ticked and locked, which keeps
        // the address fields hidden.
        setChecked(dialog_, IDC_PN_QUERY_DNS, true);
        enableWindow(queryDns, FALSE);
        if (have) {
            setChecked(dialog_, IDC_PN_ACTIVE, record.active != 0);
            setDlgItemText(dialog_, IDC_PN_USER, recordText(record.dialUpUser));
            setDlgItemText(dialog_, IDC_PN_PASSWORD, recordText(record.dialUpPassword));
            setDlgItemText(dialog_, IDC_PN_NUMBER, recordText(record.dialNumber));
        }
    }
    // Setting a check box from code sends no click command, so the address fields have to be
    // brought in line explicitly.
    updateAddressVisibility();
}

void CPersonalNetworkDlg::updateAddressVisibility() {
    ShowAddressFields(dialog_, !isChecked(dialog_, IDC_PN_QUERY_DNS));
}

// Returns true only after the record was stored. The addresses are checked before the database is
// touched, so a bad one costs nothing but another try.
bool CPersonalNetworkDlg::save() {
    bool queryDns = isChecked(dialog_, IDC_PN_QUERY_DNS);
    StoredAddresses addresses;
    // Addresses are read only for GPRS with the box unticked; in the other cases they stay empty
    // and no address check can block saving.
    if (!m_dialUp && !queryDns && !ReadCheckedAddresses(dialog_, &addresses, m_source.showBadAddress))
        return false;

    DatabaseMessages messages;
    CQVRDatabase db(messages);
    // The override database is created by the first save that finds it missing.
    if (!CQVRDatabase::IsDatabaseExisting(ELEM_OVERRIDE) && !db.CreateDB(ELEM_OVERRIDE, 0)) {
        // Nothing can be stored: the dialog ends as if cancelled.
        endDialog(dialog_, IDCANCEL);
        return false;
    }
    // Starts zeroed, and only the fields of the chosen kind are filled below; connKind tells which
    // set counts.
    OVERRIDE record{};
    record.ispId = m_ispId;
    std::u16string user = dlgItemText(dialog_, IDC_PN_USER);
    std::u16string password = dlgItemText(dialog_, IDC_PN_PASSWORD);
    std::u16string number = dlgItemText(dialog_, IDC_PN_NUMBER);
    if (m_dialUp) {
        StoreScrambled(record.dialNumber, number);
        StoreScrambled(record.dialUpUser, user);
        StoreScrambled(record.dialUpPassword, password);
        record.connKind = kOverrideDialUp;
    } else {
        StoreScrambled(record.apn, number);
        StoreScrambled(record.gprsUser, user);
        StoreScrambled(record.gprsPassword, password);
        plat::copyToField(record.dnsPrimary, std::size(record.dnsPrimary), addresses.primary);
        plat::copyToField(record.dnsSecondary, std::size(record.dnsSecondary), addresses.secondary);
        record.connKind = kOverrideGprs;
    }
    record.active = isChecked(dialog_, IDC_PN_ACTIVE) ? 1 : 0;
    record.carried812 = 0;
    record.keepOnImport = 1;
    // The dialog is ended here, and the false result stops the procedure from ending it with IDOK.
    if (!db.AddOverride(record)) {
        endDialog(dialog_, IDCANCEL);
        return false;
    }
    return true;
}

// Looks the index up again instead of relying on the one load() found; without a stored record it
// does nothing.
void CPersonalNetworkDlg::remove() {
    CQVRDatabase db;
    LONG index = db.FindOverride(m_ispId, kind());
    if (index >= 0)
        db.DeleteOverride(DWORD(index));
}
