#pragma once
// The WINS settings dialog (1145): the primary (required) and secondary WINS
// servers of the dedicated dial-up entry, kept as WINS_CONFIG.

#include "core/connection/dialogs/SettingsDialogSource.h"
#include "core/connection/dialogs/SubclassedEdits.h"
#include "platform/Types.h"
#include "platform/ui/WindowTypes.h"

class CWINSSettingsDlg {
public:
    // The template, message and extra work on OK (QVR_DLL's template unless
    // a program gives its own).
    SettingsDialogSource m_source;

    // IDOK after the servers were stored, IDCANCEL otherwise.
    int DoModal();

private:
    static BOOL procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    SubclassedEdits edits_;
};
