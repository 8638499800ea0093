/*
 * Supplies the load, store and command functions that the shared address dialog is built with,
 * together with the template and the text fields. They keep no state between calls: values go from
 * the stored VPN_CONFIG into the controls and from the controls into a new VPN_CONFIG. The name
 * server check box decides both whether the address fields show and whether their contents are
 * stored.
 */
#include "core/connection/dialogs/VPNSettingsDlg.h"

#include <iterator>

#include "core/connection/RecordText.h"
#include "core/connection/dialogs/NetworkDialogIds.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/text/WideText.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

namespace {

bool nameServersWanted(HWND dialog) { return isDlgButtonChecked(dialog, IDC_VPN_NAME_SERVERS) == BST_CHECKED; }

void load(HWND dialog) {
    VPN_CONFIG config{};
    // These fields hold plain text, so the limit is the whole array less one place for the
    // terminator, not half of it as for a scrambled field.
    sendDlgItemMessage(dialog, IDC_VPN_HOST, EM_LIMITTEXT, std::size(config.VPNhost) - 1, 0);
    sendDlgItemMessage(dialog, IDC_VPN_USER, EM_LIMITTEXT, std::size(config.VPNusername) - 1, 0);
    sendDlgItemMessage(dialog, IDC_VPN_PASSWORD, EM_LIMITTEXT, std::size(config.VPNpassword) - 1, 0);
    // Without a stored configuration the controls stay as they are, but the limits above and the
    // visibility below still apply.
    if (GetVPNConfig(&config)) {
        checkDlgButton(dialog, IDC_VPN_ACTIVE, config.Active == 1 ? BST_CHECKED : BST_UNCHECKED);
        setDlgItemText(dialog, IDC_VPN_HOST, recordText(config.VPNhost));
        setDlgItemText(dialog, IDC_VPN_USER, recordText(config.VPNusername));
        setDlgItemText(dialog, IDC_VPN_PASSWORD, recordText(config.VPNpassword));
        std::u16string primary = recordText(config.VPNp);
        // The wish for name servers is not stored separately; a primary address that is not empty
        // is what ticks the box.
        if (!primary.empty()) {
            checkDlgButton(dialog, IDC_VPN_NAME_SERVERS, BST_CHECKED);
            FillAddressRow(dialog, IDC_PRIMARY_ADDRESS, primary);
        }
        FillAddressRow(dialog, IDC_SECONDARY_ADDRESS, recordText(config.VPNs));
    }
    // Comes last because ticking the box from code sends no command that would show the fields.
    ShowAddressFields(dialog, nameServersWanted(dialog));
}

// The name servers are read only when wanted; otherwise both are stored empty.
AddressSettingsDialog::Stored store(HWND dialog, const AddressSettingsDialog& self) {
    using Stored = AddressSettingsDialog::Stored;
    StoredAddresses addresses;
    // A rejected address returns before anything is stored, so the previous configuration stays in
    // place.
    if (nameServersWanted(dialog) && !self.readAddresses(dialog, &addresses))
        return Stored::KeepOpen;
    // Built from the controls alone; nothing is carried over from the configuration stored before.
    VPN_CONFIG config{};
    config.Active = isDlgButtonChecked(dialog, IDC_VPN_ACTIVE) == BST_CHECKED ? 1 : 0;
    plat::copyToField(config.VPNhost, std::size(config.VPNhost), dlgItemText(dialog, IDC_VPN_HOST));
    plat::copyToField(config.VPNusername, std::size(config.VPNusername), dlgItemText(dialog, IDC_VPN_USER));
    plat::copyToField(config.VPNpassword, std::size(config.VPNpassword), dlgItemText(dialog, IDC_VPN_PASSWORD));
    plat::copyToField(config.VPNp, std::size(config.VPNp), addresses.primary);
    plat::copyToField(config.VPNs, std::size(config.VPNs), addresses.secondary);
    return StoreVPNConfig(config) ? Stored::Yes : Stored::No;
}

// Lets the address fields follow the check box, and returns FALSE for every id, this one included.
BOOL command(HWND dialog, int id) {
    if (id == IDC_VPN_NAME_SERVERS)
        ShowAddressFields(dialog, nameServersWanted(dialog));
    return FALSE;
}

}  // namespace

CVPNSettingsDlg::CVPNSettingsDlg()
    : AddressSettingsDialog(IDD_VPN_SETTINGS, {IDC_VPN_HOST, IDC_VPN_USER, IDC_VPN_PASSWORD}, {load, store, command}) {}
