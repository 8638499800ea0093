#pragma once
// The VPN settings dialog (101, English only): whether the VPN entry is
// wanted, its host, user name and password, and optionally its own name
// servers, kept as VPN_CONFIG (the password stored protected).

#include "core/connection/dialogs/AddressSettingsDialog.h"

class CVPNSettingsDlg : public AddressSettingsDialog {
public:
    CVPNSettingsDlg();
};
