#pragma once
// The WINS settings dialog (1145): the primary (required) and secondary WINS
// servers of the dedicated dial-up entry, kept as WINS_CONFIG.

#include "core/connection/dialogs/AddressSettingsDialog.h"

class CWINSSettingsDlg : public AddressSettingsDialog {
public:
    CWINSSettingsDlg();
};
