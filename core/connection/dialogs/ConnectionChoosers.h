#pragma once
// The choosers of the connection-time dialogs (phone, provider, roaming
// provider, protocol) and the security settings dialog. Choosers fill their
// list with each record's id as item data, select the first item (or the
// given one) and give back the chosen item's data on OK.

#include <string>
#include <vector>

#include "core/connection/dialogs/SettingsDialogSource.h"
#include "core/connection/link/RoamingChoice.h"
#include "core/database/ConnectionRecords.h"
#include "platform/Types.h"

enum ConnectionChooserId : UINT {
    IDD_SELECT_PHONE = 1132,
    IDD_SELECT_PROVIDER = 1134,
    IDD_SELECT_ROAMING = 1137,
    IDD_SELECT_PROTOCOL = 1138,
    IDD_SECURITY = 1144,
};

enum ConnectionChooserControl : int {
    IDC_ROAMING_LIST = 1002,
    IDC_PHONE_LIST = 1004,
    IDC_PROVIDER_LIST = 1006,
    IDC_PROTOCOL_LIST = 1050,
    IDC_NETWORK_NAME = 1051,
    IDC_MOBILE_NAME = 1052,
    IDC_MOBILE_LABEL = 1054,
    IDC_SECURITY_ACTIVE = 1064,
    IDC_REQ_ENCRYPTION = 1003,
    IDC_REQ_MS_ENCRYPTION = 1000,
    IDC_REQ_DATA_ENCRYPTION = 1001,
};

// "GSM", "HSCSD" or "GPRS" for protocol 1, 2 or 3; empty otherwise.
std::u16string ProtocolName(DWORD protocol);
// The roaming list's line for an entry: for a home-routed entry the SIM
// provider's name and "/", the entry's name, a tab and the protocol's name.
std::u16string RoamingChoiceText(const RoamingChoice& choice, const std::u16string& simProvider);

class CSelectPhoneDlg {
public:
    std::vector<WORD> m_phoneIndexes;  // empty: every phone of the database
    LONG m_phoneId = -1;               // -1 after OK on an empty list
    int DoModal();
};

class CSelectProviderDlg {
public:
    std::vector<DWORD> m_ispIds;
    LONG m_ispId = -1;
    int DoModal();
};

class CSelectRoaming {
public:
    CSelectRoaming(std::vector<RoamingChoice> choices, std::u16string simProvider);
    int m_position = -1;
    int DoModal();

private:
    std::vector<RoamingChoice> choices_;
    std::u16string simProvider_;
};

class CSelectProtocolDlg {
public:
    std::u16string m_networkName;
    std::u16string m_phoneName;
    std::vector<DWORD> m_protocols;
    DWORD m_protocolId = 0;
    int DoModal();
};

// Reads and stores SECURITY_CONFIG; Require Data Encryption is available only
// while Require Microsoft Encryption is checked.
class CSecurityDlg {
public:
    // The template and extra work on OK (QVR_DLL's template unless a
    // program gives its own).
    SettingsDialogSource m_source;
    int DoModal();
};
