/*
 * Answers the phone link's questions with modal dialogs and shows its waiting states. A question
 * with an output copies the dialog's answer to the caller's pointer only after IDOK, so a false
 * return leaves the caller's value untouched. The waits are scoped objects: they start in their
 * constructors and end when the returned pointer is released. The two free functions at the end
 * create a prompts object for one call and pass it to the overloads that do the work.
 */
#include "core/connection/dialogs/LinkDialogs.h"

#include "core/connection/dialogs/ConnectionChoosers.h"
#include "core/connection/dialogs/ConnectionDialogs.h"
#include "core/connection/dialogs/NetworkSettingsDlg.h"
#include "core/connection/link/PhoneDetection.h"
#include "core/connection/link/RoamingDecision.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessagePump.h"
#include "platform/ui/Window.h"

namespace {

constexpr UINT IDS_GETTING_NETWORK = 81;

// The wait cursor; the cursor before comes back.
class WaitCursor final : public LinkWait {
public:
    // setCursor returns the cursor it replaces, and the destructor puts that one back. Nested
    // waits must therefore end in the reverse order of their start.
    WaitCursor() : previous_(plat::ui::setCursor(plat::ui::loadCursor(nullptr, plat::ui::IDC_WAIT))) {}
    ~WaitCursor() override { plat::ui::setCursor(previous_); }
    // A copy would restore the previous cursor a second time, possibly during a later wait.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    // This wait has no window of its own to serve, so pumping does nothing.
    void pump() override {}

private:
    plat::ui::HCURSOR previous_;
};

// The modeless "Getting Network Details..." dialog, its Cancel disabled and
// the mouse captured, with the wait cursor.
class NetworkProgress final : public LinkWait {
public:
    NetworkProgress() {
        // Without the dialog the object still works as a plain wait cursor; the destructor makes
        // the same check through IsOpen().
        if (!dialog_.Create(nullptr))
            return;
        dialog_.SetStatus(IDS_GETTING_NETWORK);
        // Nothing in this wait reads the dialog's cancelled flag, so the button is disabled rather
        // than left without effect.
        plat::ui::enableWindow(plat::ui::getDlgItem(dialog_.window(), IDCANCEL), FALSE);
        // pump() dispatches messages while the link works; the capture sends mouse input to this
        // dialog instead of the program's other windows.
        plat::ui::setCapture(dialog_.window());
    }
    ~NetworkProgress() override {
        if (!dialog_.IsOpen())
            return;
        // The capture is given up while the window that holds it still exists.
        plat::ui::releaseCapture();
        dialog_.Destroy();
    }
    NetworkProgress(const NetworkProgress&) = delete;
    NetworkProgress& operator=(const NetworkProgress&) = delete;
    // The dialog is modeless and has no message loop of its own, so it repaints only while the
    // waiting code keeps calling this.
    void pump() override { plat::ui::pumpOneMessage(); }

private:
    // Declared before dialog_, so the wait cursor is set before the dialog is made and restored
    // only after it has been destroyed.
    WaitCursor cursor_;
    CConnProgressDlg dialog_;
};

}  // namespace

void DialogLinkPrompts::error(UINT stringId, const std::u16string& details) { ShowErrorDialog(stringId, details); }

int DialogLinkPrompts::message(UINT stringId, UINT flags) { return ShowMessageString(stringId, flags); }

void DialogLinkPrompts::notice(const std::u16string& text) { plat::ui::messageBox(text, u"", plat::ui::MB_OK); }

bool DialogLinkPrompts::connectionType(LONG* connTypeId) {
    CSelectConnTypeDlg dlg;
    // The pointer is read as well as written: the caller must have set it to the current type, or
    // to -1 as the dialog's own default does.
    dlg.m_connTypeId = *connTypeId;
    if (dlg.DoModal() != IDOK)
        return false;
    *connTypeId = dlg.m_connTypeId;
    return true;
}

bool DialogLinkPrompts::simPin(const std::u16string& message, std::u16string* pin) {
    CSimPinDlg dlg;
    dlg.m_message = message;
    if (dlg.DoModal() != IDOK)
        return false;
    *pin = dlg.m_pin;
    return true;
}

bool DialogLinkPrompts::wrongPin(std::u16string* pin) {
    CWrongPinDlg dlg;
    if (dlg.DoModal() != IDOK)
        return false;
    *pin = dlg.m_pin;
    return true;
}

bool DialogLinkPrompts::puk(std::u16string* puk, std::u16string* newPin) {
    CPukDlg dlg;
    if (dlg.DoModal() != IDOK)
        return false;
    *puk = dlg.m_puk;
    *newPin = dlg.m_newPin;
    return true;
}

bool DialogLinkPrompts::phone(const std::vector<WORD>& indexes, LONG* phoneId) {
    CSelectPhoneDlg dlg;
    dlg.m_phoneIndexes = indexes;
    if (dlg.DoModal() != IDOK)
        return false;
    *phoneId = dlg.m_phoneId;
    return true;
}

bool DialogLinkPrompts::provider(const std::vector<DWORD>& ispIds, LONG* ispId) {
    CSelectProviderDlg dlg;
    dlg.m_ispIds = ispIds;
    if (dlg.DoModal() != IDOK)
        return false;
    *ispId = dlg.m_ispId;
    return true;
}

bool DialogLinkPrompts::roamingProvider(const std::vector<RoamingChoice>& choices, const std::u16string& simProvider,
                                        int* position) {
    CSelectRoaming dlg(choices, simProvider);
    if (dlg.DoModal() != IDOK)
        return false;
    *position = dlg.m_position;
    return true;
}

bool DialogLinkPrompts::protocol(const std::u16string& networkName, const std::u16string& phoneName,
                                 const std::vector<DWORD>& protocols, DWORD* protocolId) {
    CSelectProtocolDlg dlg;
    dlg.m_networkName = networkName;
    dlg.m_phoneName = phoneName;
    dlg.m_protocols = protocols;
    if (dlg.DoModal() != IDOK)
        return false;
    *protocolId = dlg.m_protocolId;
    return true;
}

bool DialogLinkPrompts::addNetwork(const std::u16string& code, const std::u16string& name) {
    CNetworkSettingsDlg dlg = CNetworkSettingsDlg::ForNewNetwork(code, name);
    // True means that the network was stored, because this dialog ends with IDOK only after the
    // database has accepted the record. A failed store gives false, just as Cancel does.
    return dlg.DoModal() == IDOK;
}

std::unique_ptr<LinkWait> DialogLinkPrompts::waitCursor() { return std::make_unique<WaitCursor>(); }

// The dialog opens inside the constructor, so it already exists when this returns, and it closes
// when the caller drops the pointer.
std::unique_ptr<LinkWait> DialogLinkPrompts::networkWait() { return std::make_unique<NetworkProgress>(); }

BOOL DetectPhone(CURRENT_SELECTION* selection, DWORD* status, DWORD /*reserved*/, BOOL* newNetwork) {
    DialogLinkPrompts prompts;
    // This is no recursion: the prompts object as the last argument selects the link's overload,
    // which also takes four parameters.
    return DetectPhone(selection, status, newNetwork, prompts);
}

LONG RoamSettings(CURRENT_SELECTION* selection) {
    DialogLinkPrompts prompts;
    return RoamSettings(selection, prompts);
}
