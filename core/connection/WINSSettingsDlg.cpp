/*
 * Runs the modal dialog for the primary and secondary WINS addresses. The procedure fills both
 * rows from the stored configuration at start, and on OK checks them and stores a new one.
 */
#include "core/connection/WINSSettingsDlg.h"

#include <iterator>

#include "core/connection/AddressFields.h"
#include "core/connection/ConnectionSettings.h"
#include "core/connection/NetworkDialogIds.h"
#include "core/connection/NetworkDialogTemplates.h"
#include "core/connection/RecordText.h"
#include "platform/text/WideText.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

BOOL CWINSSettingsDlg::procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        LimitAddressFields(dialog);
        WINS_CONFIG config {};
        if (GetWINSConfig(&config)) {
            FillAddressRow(dialog, IDC_PRIMARY_ADDRESS, recordText(config.WINSp));
            FillAddressRow(dialog, IDC_SECONDARY_ADDRESS, recordText(config.WINSs));
        }
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK: {
        StoredAddresses addresses;
        // The helper has already shown its message; returning without endDialog keeps the dialog
        // open for correction.
        if (!ReadCheckedAddresses(dialog, &addresses))
            return TRUE;
        WINS_CONFIG config {};
        plat::copyToField(config.WINSp, std::size(config.WINSp), addresses.primary);
        plat::copyToField(config.WINSs, std::size(config.WINSs), addresses.secondary);
        // A failed store closes the dialog with IDCANCEL, so the caller sees the same result as
        // for a cancelled dialog.
        endDialog(dialog, StoreWINSConfig(config) ? IDOK : IDCANCEL);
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
    // Every result other than IDOK counts as cancelled.
    return RunNetworkDialog(IDD_WINS_SETTINGS, procedure, 0) == IDOK ? IDOK : IDCANCEL;
}
