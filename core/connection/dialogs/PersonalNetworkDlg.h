#pragma once
// The personal network settings dialog (1146): the user's own dial-in number
// or APN, user name, password and name servers for one provider and one
// connection kind, kept as an OVERRIDE record that replaces the provider's
// settings when the dial-up entry is built. The network and kind lists let
// the user switch to another provider or kind; Save stores the record shown,
// Delete removes it.

#include <string>

#include "core/connection/dialogs/SettingsDialogSource.h"
#include "core/connection/dialogs/SubclassedEdits.h"
#include "core/database/ConnectionRecords.h"
#include "platform/Types.h"
#include "platform/ui/WindowTypes.h"

class CPersonalNetworkDlg {
public:
    CPersonalNetworkDlg() = default;
    CPersonalNetworkDlg(DWORD ispId, BOOL dialUp) : m_ispId(ispId), m_dialUp(dialUp) {}

    // The provider and kind the dialog opens with; after it closes they hold
    // the provider and kind it was last set to.
    DWORD m_ispId = 0;
    BOOL m_dialUp = TRUE;  // TRUE: GSM / HSCSD (kind 1); FALSE: GPRS (kind 2)
    // The template and message (QVR_DLL's unless a program gives its own).
    SettingsDialogSource m_source;

    // IDOK after Save or Delete, IDCANCEL otherwise.
    int DoModal();
    // Whether the dialog was left set to the provider and kind it opened with.
    bool StillOnInitialChoice() const { return m_ispId == m_initialIspId && m_dialUp == m_initialDialUp; }

private:
    static BOOL procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void onInitDialog();
    void fillNetworks();
    void fillKinds();
    void load();
    void updateAddressVisibility();
    bool save();
    void remove();
    DWORD kind() const { return m_dialUp ? kOverrideDialUp : kOverrideGprs; }

    DWORD m_initialIspId = 0;
    BOOL m_initialDialUp = TRUE;
    HWND dialog_ = nullptr;
    // The template's label of the phone number, in the dialog's language.
    std::u16string phoneLabel_;
    SubclassedEdits edits_;
};
