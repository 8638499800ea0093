/*
 * Runs three modal settings dialogs, each given its source before DoModal, with a hook in the
 * Security and WINS sources that rebuilds the dedicated connection.
 */
#include "assistant/SettingsDialogs.h"

#include "assistant/ChooserDialogSource.h"
#include "assistant/ChooserResources.h"
#include "assistant/ConnectionRebuild.h"
#include "core/connection/dialogs/ConnectionChoosers.h"
#include "core/connection/dialogs/VPNSettingsDlg.h"
#include "core/connection/dialogs/WINSSettingsDlg.h"

namespace {

SettingsDialogSource rebuildingSource(UINT englishDialogId, MainFrameActions* frame) {
    SettingsDialogSource source = ChooserDialogSource(englishDialogId);
    // The lambda copies only the pointer, so the frame must stay alive as long as the hook can
    // still be called.
    source.afterStore = [frame](HWND dialog) { RebuildDedicatedConnection(dialog, frame); };
    return source;
}

}  // namespace

int RunSecurityDialog(MainFrameActions* frame) {
    CSecurityDlg dlg;
    dlg.m_source = rebuildingSource(kSecurityDialogId, frame);
    return dlg.DoModal();
}

int RunVPNSettingsDialog() {
    CVPNSettingsDlg dlg;
    // The plain source is used here, without the rebuilding hook.
    dlg.m_source = ChooserDialogSource(kVPNSettingsDialogId);
    return dlg.DoModal();
}

int RunWINSConfigurationDialog(MainFrameActions* frame) {
    CWINSSettingsDlg dlg;
    dlg.m_source = rebuildingSource(kWINSConfigurationDialogId, frame);
    return dlg.DoModal();
}
