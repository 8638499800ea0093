/*
 * Rebuilds the dedicated connection and, on failure, leads the user back to its settings.
 */
#include "assistant/ConnectionRebuild.h"

#include "assistant/ChooserMessage.h"
#include "assistant/ErrorText.h"
#include "core/connection/ConnStatus.h"
#include "core/connection/dialup/DialUpEntry.h"
#include "core/database/LastError.h"
#include "platform/ui/MessageBox.h"

BOOL RebuildDedicatedConnection(HWND owner, MainFrameActions* frame) {
    DWORD status = 0;
    if (AddConnection(&status, owner))
        return TRUE;
    if (status != QVR_STATUS_USER_CANCEL)
        ShowChooserMessage(owner, ErrorText(status, g_dwLastError), plat::ui::MB_OK | plat::ui::MB_ICONHAND);
    // Reached after a cancel as well, since no connection was built in that case either.
    if (frame)
        frame->ShowAssistantView();
    return FALSE;
}
