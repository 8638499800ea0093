/*
 * Runs the personal network dialog for the stored selection and then brings the connection and the
 * export command up to date. The selection must be read first because the dialog takes its
 * provider and kind when constructed.
 */
#include "assistant/PersonalNetworkRoad.h"

#include "assistant/ChooserDialogSource.h"
#include "assistant/ChooserResources.h"
#include "assistant/ChooserSelection.h"
#include "assistant/ConnectionRebuild.h"
#include "core/settings/ConnectionSettings.h"

namespace {

constexpr DWORD kGprsProtocol = 3;

}  // namespace

void UseChooserTemplate(CPersonalNetworkDlg& dialog) {
    dialog.m_source = ChooserDialogSource(kPersonalNetworkDialogId);
}

void RunPersonalNetworkRoad(HWND view, MainFrameActions& frame) {
    // A missing selection leaves provider 0.
    CURRENT_SELECTION selection{};
    ReadSelection(&selection);
    const BOOL dialUp = NormalizeProtocolId(&selection.PROTOCOLId) != kGprsProtocol ? TRUE : FALSE;
    CPersonalNetworkDlg dialog(DWORD(selection.ISPId), dialUp);
    // The template has to be set before DoModal.
    UseChooserTemplate(dialog);
    dialog.DoModal();
    // A dialog that moved to another network or kind skips the rebuild through the short circuit.
    // A failed rebuild leaves the export state as it was.
    if (dialog.StillOnInitialChoice() && !RebuildDedicatedConnection(view, &frame))
        return;
    frame.SetExportEnabled(ExportWanted());
}
