#pragma once
// The network provider settings dialog (1142): a provider's name, its country
// and the settings of its two pages, "GSM / HSCSD" (dial-in number, user name,
// password, HSCSD) and "GPRS" (APN, user name, password, name servers), kept
// as its ISP record. A provider whose country is not in the database gets a
// new COUNTRY record under the name the user enters.
//
// The dialog edits a provider of the database, or, in its new-network mode,
// adds the network the phone is registered in under a new id.

#include <string>

#include "platform/Types.h"
#include "platform/ui/WindowTypes.h"

class CQVRDatabase;

class CNetworkSettingsDlg {
public:
    // Networks added on the device get ids from 4000 up.
    static constexpr DWORD kFirstUserNetworkId = 4000;
    // Countries added on the device get ids from 1000 up.
    static constexpr DWORD kFirstUserCountryId = 1000;

    explicit CNetworkSettingsDlg(DWORD ispId) : m_ispId(ispId) {}
    // The new-network mode: the network with the phone's operator code
    // (MCC and MNC; its first five digits are kept) and operator name.
    static CNetworkSettingsDlg ForNewNetwork(const std::u16string& operatorCode, const std::u16string& name);

    DWORD m_ispId;
    std::u16string m_networkName;  // a stored provider's name replaces it
    std::u16string m_mccMnc;       // likewise
    bool m_countryKnown = false;   // after OK: the country id below
    DWORD m_countryId = 0;

    // IDOK after the provider was stored, IDCANCEL otherwise.
    int DoModal();

private:
    static BOOL procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void onInitDialog();
    void showPage(int page);
    // FALSE keeps the dialog open; otherwise the dialog's result.
    BOOL onOk(int* result);
    bool addCountry(CQVRDatabase& db, const std::u16string& name);

    HWND dialog_ = nullptr;
};
