#include "core/connection/dialogs/WINSSettingsDlg.h"

#include <iterator>

#include "core/connection/dialogs/AddressFields.h"
#include "core/settings/ConnectionSettings.h"
#include "core/connection/dialogs/NetworkDialogIds.h"
#include "core/connection/dialogs/NetworkDialogTemplates.h"
#include "core/connection/RecordText.h"
#include "platform/text/WideText.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

BOOL CWINSSettingsDlg::procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        setWindowLong(dialog, DWL_USER, lParam);
        auto* self = reinterpret_cast<CWINSSettingsDlg*>(lParam);
        if (self->m_source.subclassEdits)
            self->edits_.attach(dialog, {IDC_PRIMARY_ADDRESS, IDC_PRIMARY_ADDRESS + 1, IDC_PRIMARY_ADDRESS + 2,
                                         IDC_PRIMARY_ADDRESS + 3, IDC_SECONDARY_ADDRESS, IDC_SECONDARY_ADDRESS + 1,
                                         IDC_SECONDARY_ADDRESS + 2, IDC_SECONDARY_ADDRESS + 3});
        LimitAddressFields(dialog);
        WINS_CONFIG config {};
        if (GetWINSConfig(&config)) {
            FillAddressRow(dialog, IDC_PRIMARY_ADDRESS, recordText(config.WINSp));
            FillAddressRow(dialog, IDC_SECONDARY_ADDRESS, recordText(config.WINSs));
        }
        return TRUE;
    }
    auto* self = reinterpret_cast<CWINSSettingsDlg*>(getWindowLong(dialog, DWL_USER));
    if (self && message == WM_DESTROY)
        self->edits_.restore();
    if (message != WM_COMMAND || !self)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK: {
        StoredAddresses addresses;
        if (!ReadCheckedAddresses(dialog, &addresses, self->m_source.showBadAddress))
            return TRUE;
        WINS_CONFIG config {};
        plat::copyToField(config.WINSp, std::size(config.WINSp), addresses.primary);
        plat::copyToField(config.WINSs, std::size(config.WINSs), addresses.secondary);
        if (!StoreWINSConfig(config)) {
            endDialog(dialog, IDCANCEL);
            return TRUE;
        }
        if (self->m_source.afterStore)
            self->m_source.afterStore(dialog);
        endDialog(dialog, IDOK);
        return TRUE;
    }
    case IDCANCEL:
        endDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

int CWINSSettingsDlg::DoModal()
{
    return RunNetworkDialog(IDD_WINS_SETTINGS, procedure, reinterpret_cast<LPARAM>(this), m_source) == IDOK ? IDOK
                                                                                                      : IDCANCEL;
}
