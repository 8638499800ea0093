#pragma once
// The small dialogs of QVR_DLL opened for the phone link (through
// LinkDialogs.h) and by the dialling code while a connection is detected or
// made: error with details, SIM PIN, wrong PIN, PUK, connection type, and the
// dialling progress. Each class holds its inputs (set before it opens) and its
// result (read after OK). The SIM PIN dialog offers the stored PIN
// (link/StoredPin.h).

#include <string>
#include <vector>

#include "core/connection/link/StoredPin.h"
#include "platform/Types.h"
#include "platform/ui/WindowMessages.h"
#include "platform/ui/WindowTypes.h"

// Dialog ids (English copies).
enum ConnectionDialogId : UINT {
    IDD_CONN_PROGRESS = 1131,
    IDD_SELECT_CONN_TYPE = 1133,
    IDD_ERROR = 1135,
    IDD_SIM_PIN = 1139,
    IDD_WRONG_PIN = 1140,
    IDD_PUK = 1141,
    IDD_USER_PASSWORD = 1136,
    IDD_CONN_STATUS = 1130,
    IDD_COVER = 1143,
};

// Control ids.
enum ConnectionDialogControl : int {
    IDC_MESSAGE = 1000,
    IDC_CONN_TYPE = 1005,
    IDC_DETAILS = 1007,
    IDC_ERROR_TEXT = 1008,
    IDC_PIN = 1053,
    IDC_SAVE_PIN = 1055,
    IDC_NEW_PIN = 1056,
    IDC_USER = 1003,
    IDC_PASSWORD = 1049,
    IDC_USER_HINT = 1047,
    IDC_PASSWORD_HINT = 1048,
};

// The error dialog with the current language's copy of the string.
void ShowErrorDialog(UINT stringId, const std::u16string& details);
// A message box with the current language's copy of the string; the button
// chosen.
int ShowMessageString(UINT stringId, UINT flags = 0);

class CErrorDlg {
public:
    std::u16string m_message;
    std::u16string m_details;
    int DoModal();
};

class CSimPinDlg {
public:
    std::u16string m_message;  // optional
    std::u16string m_pin;
    bool m_savePin = false;
    int DoModal();
};

class CWrongPinDlg {
public:
    std::u16string m_pin;
    int DoModal();
};

class CPukDlg {
public:
    std::u16string m_puk;
    std::u16string m_newPin;
    int DoModal();
};

class CSelectConnTypeDlg {
public:
    LONG m_connTypeId = -1;  // in: current; out: chosen
    int DoModal();
};

// The modeless dialling progress dialog: Cancel sets the cancelled flag and
// ends it.
class CConnProgressDlg {
public:
    CConnProgressDlg() = default;
    ~CConnProgressDlg();
    CConnProgressDlg(const CConnProgressDlg&) = delete;
    CConnProgressDlg& operator=(const CConnProgressDlg&) = delete;

    BOOL Create(HWND parent);
    bool IsOpen() const { return window_ != nullptr; }
    void SetStatus(UINT stringId);
    void SetStatusText(const std::u16string& text);
    bool Cancelled() const { return cancelled_; }
    // Handles the dialog's own messages; FALSE for others.
    BOOL IsDialogMessage(MSG* msg);
    void Destroy();
    HWND window() const { return window_; }

private:
    static BOOL procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_ = nullptr;
    bool cancelled_ = false;
};
