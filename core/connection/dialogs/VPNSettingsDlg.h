#pragma once
// The VPN settings dialog (101, English only): whether the VPN entry is
// wanted, its host, user name and password, and optionally its own name
// servers, kept as VPN_CONFIG (the password stored protected).

#include "core/connection/dialogs/SettingsDialogSource.h"
#include "core/connection/dialogs/SubclassedEdits.h"
#include "platform/Types.h"
#include "platform/ui/WindowTypes.h"

class CVPNSettingsDlg {
public:
    // The template and message (QVR_DLL's unless a program gives its own).
    SettingsDialogSource m_source;

    // IDOK after the settings were stored, IDCANCEL otherwise.
    int DoModal();

private:
    static BOOL procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    SubclassedEdits edits_;
};
