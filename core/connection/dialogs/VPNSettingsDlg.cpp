#include "core/connection/dialogs/VPNSettingsDlg.h"

#include <iterator>

#include "core/connection/dialogs/AddressFields.h"
#include "core/settings/ConnectionSettings.h"
#include "core/connection/dialogs/NetworkDialogIds.h"
#include "core/connection/dialogs/NetworkDialogTemplates.h"
#include "core/connection/RecordText.h"
#include "platform/text/WideText.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

namespace {

bool nameServersWanted(HWND dialog)
{
    return isDlgButtonChecked(dialog, IDC_VPN_NAME_SERVERS) == BST_CHECKED;
}

void onInitDialog(HWND dialog)
{
    VPN_CONFIG config {};
    sendDlgItemMessage(dialog, IDC_VPN_HOST, EM_LIMITTEXT, std::size(config.VPNhost) - 1, 0);
    sendDlgItemMessage(dialog, IDC_VPN_USER, EM_LIMITTEXT, std::size(config.VPNusername) - 1, 0);
    sendDlgItemMessage(dialog, IDC_VPN_PASSWORD, EM_LIMITTEXT, std::size(config.VPNpassword) - 1, 0);
    LimitAddressFields(dialog);
    if (GetVPNConfig(&config)) {
        checkDlgButton(dialog, IDC_VPN_ACTIVE, config.Active == 1 ? BST_CHECKED : BST_UNCHECKED);
        setDlgItemText(dialog, IDC_VPN_HOST, recordText(config.VPNhost));
        setDlgItemText(dialog, IDC_VPN_USER, recordText(config.VPNusername));
        setDlgItemText(dialog, IDC_VPN_PASSWORD, recordText(config.VPNpassword));
        std::u16string primary = recordText(config.VPNp);
        if (!primary.empty()) {
            checkDlgButton(dialog, IDC_VPN_NAME_SERVERS, BST_CHECKED);
            FillAddressRow(dialog, IDC_PRIMARY_ADDRESS, primary);
        }
        FillAddressRow(dialog, IDC_SECONDARY_ADDRESS, recordText(config.VPNs));
    }
    ShowAddressFields(dialog, nameServersWanted(dialog));
}

// FALSE when the name servers break the address rule (the dialog stays open).
bool store(HWND dialog, const SettingsDialogSource& source)
{
    StoredAddresses addresses;
    if (nameServersWanted(dialog) && !ReadCheckedAddresses(dialog, &addresses, source.showBadAddress))
        return false;
    VPN_CONFIG config {};
    config.Active = isDlgButtonChecked(dialog, IDC_VPN_ACTIVE) == BST_CHECKED ? 1 : 0;
    plat::copyToField(config.VPNhost, std::size(config.VPNhost), dlgItemText(dialog, IDC_VPN_HOST));
    plat::copyToField(config.VPNusername, std::size(config.VPNusername), dlgItemText(dialog, IDC_VPN_USER));
    plat::copyToField(config.VPNpassword, std::size(config.VPNpassword), dlgItemText(dialog, IDC_VPN_PASSWORD));
    plat::copyToField(config.VPNp, std::size(config.VPNp), addresses.primary);
    plat::copyToField(config.VPNs, std::size(config.VPNs), addresses.secondary);
    endDialog(dialog, StoreVPNConfig(config) ? IDOK : IDCANCEL);
    return true;
}

}  // namespace

BOOL CVPNSettingsDlg::procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        setWindowLong(dialog, DWL_USER, lParam);
        auto* self = reinterpret_cast<CVPNSettingsDlg*>(lParam);
        if (self->m_source.subclassEdits)
            self->edits_.attach(dialog, {IDC_VPN_HOST, IDC_VPN_USER, IDC_VPN_PASSWORD, IDC_PRIMARY_ADDRESS,
                                         IDC_PRIMARY_ADDRESS + 1, IDC_PRIMARY_ADDRESS + 2, IDC_PRIMARY_ADDRESS + 3,
                                         IDC_SECONDARY_ADDRESS, IDC_SECONDARY_ADDRESS + 1, IDC_SECONDARY_ADDRESS + 2,
                                         IDC_SECONDARY_ADDRESS + 3});
        onInitDialog(dialog);
        return TRUE;
    }
    auto* self = reinterpret_cast<CVPNSettingsDlg*>(getWindowLong(dialog, DWL_USER));
    if (self && message == WM_DESTROY)
        self->edits_.restore();
    if (message != WM_COMMAND || !self)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDC_VPN_NAME_SERVERS:
        ShowAddressFields(dialog, nameServersWanted(dialog));
        return FALSE;
    case IDOK:
        store(dialog, self->m_source);
        return TRUE;
    case IDCANCEL:
        endDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

int CVPNSettingsDlg::DoModal()
{
    return RunNetworkDialog(IDD_VPN_SETTINGS, procedure, reinterpret_cast<LPARAM>(this), m_source) == IDOK ? IDOK
                                                                                                     : IDCANCEL;
}
