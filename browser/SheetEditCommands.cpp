/*
 * Translates the Edit menu's command ids into those of the core library's edit controls and runs
 * them on the window that has the focus.
 */
#include "browser/SheetEditCommands.h"

#include "browser/SettingsResources.h"
#include "core/services/EditContextMenu.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowMessages.h"

namespace qvrweb {

namespace {

// 0 stands for a command that is not an edit command; RunSheetEditCommand then declines it.
UINT coreCommandFor(UINT command) {
    switch (command) {
    case IDM_EDIT_UNDO: return ID_EDIT_UNDO;
    case IDM_EDIT_CUT: return ID_EDIT_CUT;
    case IDM_EDIT_COPY: return ID_EDIT_COPY;
    case IDM_EDIT_PASTE: return ID_EDIT_PASTE;
    case IDM_EDIT_SELECT_ALL: return ID_EDIT_SELECT_ALL;
    default: return 0;
    }
}

}  // namespace

bool RunSheetEditCommand(WPARAM wParam) {
    const WORD notification = HIWORD(wParam);
    const UINT command = coreCommandFor(LOWORD(wParam));
    // With other notification codes the message comes from a control, and the low word is a
    // control id.
    if ((notification != 0 && notification != 1) || command == 0) {
        return false;
    }
    HWND focus = plat::ui::getFocus();
    if (focus) {
        // A menu command (no control) acts on the focused window.
        EditWndProc(focus, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
    }
    // Also true without a focused window: the command was recognised, there was just nothing to
    // act on.
    return true;
}

}  // namespace qvrweb
