/*
 * Fills the two address rows from the stored WINS_CONFIG and writes the edited values back,
 * through two callbacks handed to the base dialog. When no configuration can be read, load leaves
 * both rows untouched.
 */
#include "core/connection/dialogs/WINSSettingsDlg.h"

#include <iterator>

#include "core/connection/RecordText.h"
#include "core/connection/dialogs/NetworkDialogIds.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/text/WideText.h"

namespace {

void load(HWND dialog) {
    WINS_CONFIG config{};
    if (GetWINSConfig(&config)) {
        FillAddressRow(dialog, IDC_PRIMARY_ADDRESS, recordText(config.WINSp));
        FillAddressRow(dialog, IDC_SECONDARY_ADDRESS, recordText(config.WINSs));
    }
}

AddressSettingsDialog::Stored store(HWND dialog, const AddressSettingsDialog& self) {
    StoredAddresses addresses;
    // A failed read returns before anything is stored, so the saved configuration stays as it was.
    if (!self.readAddresses(dialog, &addresses))
        return AddressSettingsDialog::Stored::KeepOpen;
    WINS_CONFIG config{};
    plat::copyToField(config.WINSp, std::size(config.WINSp), addresses.primary);
    plat::copyToField(config.WINSs, std::size(config.WINSs), addresses.secondary);
    return StoreWINSConfig(config) ? AddressSettingsDialog::Stored::Yes : AddressSettingsDialog::Stored::No;
}

}  // namespace

CWINSSettingsDlg::CWINSSettingsDlg() : AddressSettingsDialog(IDD_WINS_SETTINGS, {}, {load, store, nullptr}) {}
