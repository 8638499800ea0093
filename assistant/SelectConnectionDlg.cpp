/*
 * Runs a modal dialog that lists the protocols a provider and a phone share and keeps the user's
 * pick. DoModal passes the object's address to the static procedure, which fills the list on
 * WM_INITDIALOG and writes m_protocolId on OK. Cancel leaves m_protocolId untouched, so check
 * DoModal's result before using it.
 */
#include "assistant/SelectConnectionDlg.h"

#include <vector>

#include "assistant/ChooserResources.h"
#include "assistant/ResourceLanguage.h"
#include "core/connection/link/RoamingDecision.h"
#include "core/database/CQVRDatabase.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

std::u16string ConnectionKindName(DWORD protocolId) {
    switch (protocolId) {
    case 1: return u"GSM";
    case 2: return u"HSCSD";
    case 3: return u"GPRS";
    default: return u"ISDN";
    }
}

ChoiceList ConnectionKindsOf(DWORD ispId, DWORD phoneId) {
    CQVRDatabase db;
    ISP isp{};
    PHONE phone{};
    if (!ReadIspById(&db, ispId, &isp) || !ReadPhoneById(&db, phoneId, &phone))
        return {};
    WORD records = db.GetRecordCount(ELEM_PROTOCOL);
    if (records == CQVRDatabase::kCountUnavailable || records == 0)
        return {};
    std::vector<DWORD> protocols(records);
    // The buffer has one slot per protocol record, and the loop below stops at the smaller of
    // count and that size: 4 records and a count of 2 give two entries.
    DWORD count = GetProtocolIntersectList(&isp, &phone, protocols.data());
    ChoiceList kinds;
    for (DWORD i = 0; i < count && i < protocols.size(); ++i)
        kinds.emplace_back(ConnectionKindName(protocols[i]), LONG(protocols[i]));
    return kinds;
}

BOOL CSelectConnectionDlg::procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        setWindowLong(dialog, DWL_USER, lParam);
        auto* self = reinterpret_cast<CSelectConnectionDlg*>(lParam);
        ChoiceList kinds = ConnectionKindsOf(self->m_ispId, self->m_phoneId);
        FillChoiceList(dialog, kConnectionKindList, kinds, kinds.empty() ? -1 : kinds.front().second);
        return TRUE;
    }
    auto* self = reinterpret_cast<CSelectConnectionDlg*>(getWindowLong(dialog, DWL_USER));
    // Messages can arrive before WM_INITDIALOG has stored the pointer, so a null self is left
    // unhandled.
    if (message != WM_COMMAND || !self)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK:
        self->m_protocolId = SelectedItemData(dialog, kConnectionKindList);
        endDialog(dialog, IDOK);
        return TRUE;
    case IDCANCEL: endDialog(dialog, IDCANCEL); return TRUE;
    default: return FALSE;
    }
}

int CSelectConnectionDlg::DoModal(HWND parent) {
    INT_PTR result =
        dialogBoxParam(chooserResources().instance(), int(LocalDialogResourceId(kSelectConnectionDialogId)), parent,
                       procedure, reinterpret_cast<LPARAM>(this));
    // Any result but IDOK, such as the -1 of a dialog that could not be created, counts as a
    // cancel.
    return result == IDOK ? IDOK : IDCANCEL;
}
