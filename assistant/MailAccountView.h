#pragma once
// The mail-account view: the accounts of the device's mail client listed,
// one shown, a new one added or the shown one changed or deleted, and
// server settings proposed from the suite's mail presets when an e-mail
// address is typed. Account operations go through QVRUtil's exports when
// the program holds the library (Pocket PC 2002 and 2003) and through the
// Pocket Inbox otherwise. UI thread.

#include <string>
#include <vector>

#include "assistant/MainFrame.h"
#include "core/connection/dialogs/SubclassedEdits.h"
#include "core/connection/modules/EMailInfo.h"
#include "platform/ui/FormView.h"

// Controls of the mail-account form (dialog 1173).
enum MailAccountControl : int {
    kNewButton = 1004,
    kModifyButton = 1005,
    kProfileList = 1006,
    kPasswordEdit = 1007,
    kUserIdEdit = 1008,
    kSavePasswordBox = 1010,
    kEMailEdit = 1011,
    kIncomingEdit = 1012,
    kSmtpEdit = 1013,
    kDefaultBox = 1014,
    kProfileNameEdit = 1016,
    kMailCancelButton = 1017,
    kMailProtocolList = 1055,
    kDeleteButton = 1061,
    kCloseButton = 1111,
};

// The sender account's server and password: settings (HKLM
// "Software\Velmora\Mail", values "SenderServer" and "SenderPassword").
std::u16string SenderAccountServer();
std::u16string SenderAccountPassword();

class CEmailEditView : public plat::ui::FormView {
public:
    enum Mode { kShowing = 0, kAdding = 1, kModifying = 2 };

    CEmailEditView();
    ~CEmailEditView() override;

    void onInitialUpdate() override;
    Mode mode() const { return m_mode; }

    void FillAccountList();
    void ShowSelectedAccount();
    void UpdateForm();
    void OnNew();
    void OnModify();
    void OnDelete();
    BOOL ValidateForm();
    BOOL CloseMailClient();
    void LookUpPreset();

protected:
    bool onControl(int id, WORD code) override;
    void doDataExchange(plat::ui::DataExchange& exchange) override;
    void onSettingChange(WPARAM flag) override;

private:
    CMainFrame* mainFrame() const;
    bool haveAccounts() const;
    std::u16string selectedAccount() const;
    int typeForAdding() const;
    int typeForModifying() const;
    bool addAccount(int type, const std::u16string& name, const std::u16string& incoming, const std::u16string& userId,
                    const std::u16string& password, BOOL save, BOOL makeDefault, const std::u16string& smtp,
                    const std::u16string& email);

    Mode m_mode = kShowing;
    bool m_serverFieldFocus = false;
    int m_senderOffer = -1;
    SubclassedEdits m_edits;
    // The protocol list's first item, which names no protocol, as the
    // form's language has it.
    std::u16string m_selectProtocol;

    // Fields exchanged with the form.
    std::u16string m_profileName;
    std::u16string m_email;
    std::u16string m_userId;
    std::u16string m_password;
    std::u16string m_protocol;
    std::u16string m_incoming;
    std::u16string m_smtp;
    BOOL m_default = FALSE;
    BOOL m_savePassword = FALSE;
};
