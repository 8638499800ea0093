/*
 * Each entry point builds its settings dialog on the stack, runs it modally and hands the result
 * straight back; the personal network dialog is first given the provider and connection kind of
 * the current selection.
 */
#include "core/connection/dialogs/NetworkSettingsExports.h"

#include "core/connection/dialogs/ConnectionChoosers.h"
#include "core/connection/dialogs/NetworkSettingsDlg.h"
#include "core/connection/dialogs/PersonalNetworkDlg.h"
#include "core/connection/dialogs/VPNSettingsDlg.h"
#include "core/connection/dialogs/WINSSettingsDlg.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/ui/WindowMessages.h"

namespace {

constexpr DWORD kGprsProtocol = 3;

int personalNetworkOfSelection() {
    CURRENT_SELECTION selection{};
    ReadCurrentSelection(&selection);
    // The id is normalized before the comparison: a normalized 3 opens the dialog on GPRS, any
    // other value, such as 1, on GSM / HSCSD.
    BOOL dialUp = NormalizeProtocolId(&selection.PROTOCOLId) != kGprsProtocol ? TRUE : FALSE;
    CPersonalNetworkDlg dlg(DWORD(selection.ISPId), dialUp);
    return dlg.DoModal();
}

}  // namespace

int EditNewNetworkDlg(DWORD ispId) {
    CNetworkSettingsDlg dlg(ispId);
    return dlg.DoModal();
}

int DoDialog(int index) {
    switch (index) {
    case 0: return personalNetworkOfSelection();
    case 1: return CVPNSettingsDlg().DoModal();
    case 2: return CSecurityDlg().DoModal();
    case 3: return CWINSSettingsDlg().DoModal();
    default: return IDCANCEL;
    }
}
