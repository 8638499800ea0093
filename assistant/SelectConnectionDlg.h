#pragma once
// The Select Connection dialog: the connection kinds (protocols) that both a
// provider and a phone model offer, for the user to choose one.

#include <string>

#include "core/connection/dialogs/ChoiceLists.h"
#include "platform/Types.h"
#include "platform/ui/WindowTypes.h"

// "GSM" for 1, "HSCSD" for 2, "GPRS" for 3 and "ISDN" for any other id.
std::u16string ConnectionKindName(DWORD protocolId);

// The list's entries: the protocols common to the provider and the phone,
// with their ids as data; empty when either is not in the database.
ChoiceList ConnectionKindsOf(DWORD ispId, DWORD phoneId);

class CSelectConnectionDlg {
public:
    CSelectConnectionDlg(DWORD ispId, DWORD phoneId) : m_ispId(ispId), m_phoneId(phoneId) {}

    DWORD m_ispId;
    DWORD m_phoneId;
    LONG m_protocolId = -1;  // after OK: the chosen protocol, -1 for an empty list

    // IDOK or IDCANCEL.
    int DoModal(HWND parent = nullptr);

private:
    static BOOL procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
};
