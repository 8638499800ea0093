/*
 * Opens an edit menu on tap-and-hold and turns the chosen entry into a message for an edit
 * control. MyEditWndProc offers each message to EditWndProc first: a button press runs gesture
 * recognition and may show the menu, and the entry picked there comes back to the same window as
 * WM_COMMAND, which runCommand translates. What EditWndProc does not take goes on to the procedure
 * stored by SetOldEditWndProc, so that one must be stored before a control is subclassed.
 */
#include "core/services/EditContextMenu.h"

#include <atomic>

#include "core/services/Language.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ScreenInput.h"
#include "platform/ui/Window.h"

namespace {

std::atomic<WNDPROC> g_oldEditProc{nullptr};

constexpr UINT IDS_CUT = 75, IDS_COPY = 76, IDS_PASTE = 77, IDS_SELECT_ALL = 78, IDS_UNDO = 79;
constexpr int kTextProbeChars = 20;  // the emptiness test reads at most this much

void showMenu(HWND edit, LPARAM clientPoint) {
    using namespace plat::ui;
    // Preset to a mark that survives when the control does not fill them in, which tells an unread
    // selection from an empty one at 0.
    DWORD start = 0xFFFFFFFF, end = 0xFFFFFFFF;
    sendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // When the selection cannot be read, Cut and Copy stay enabled.
    bool selectionKnown = start != 0xFFFFFFFF && end != 0xFFFFFFFF;
    bool selectionEmpty = selectionKnown && start == end;
    char16_t probe[kTextProbeChars + 1] = {};
    bool textEmpty = getWindowText(edit, probe, kTextProbeChars + 1) == 0;
    bool canUndo = sendMessage(edit, EM_CANUNDO, 0, 0) == 1;

    HMENU menu = createPopupMenu();
    auto entry = [&](UINT id, UINT stringId, bool greyed) {
        std::u16string text = LoadLocalString(stringId);
        appendMenu(menu, MF_STRING | (greyed ? MF_GRAYED : MF_ENABLED), id, text.c_str());
    };
    entry(ID_EDIT_CUT, IDS_CUT, selectionEmpty);
    entry(ID_EDIT_COPY, IDS_COPY, selectionEmpty);
    entry(ID_EDIT_PASTE, IDS_PASTE, false);
    entry(ID_EDIT_SELECT_ALL, IDS_SELECT_ALL, textEmpty);
    entry(ID_EDIT_UNDO, IDS_UNDO, !canUndo);
    // The message carries client coordinates, while the menu is placed in screen coordinates.
    POINT at{GET_X_LPARAM(clientPoint), GET_Y_LPARAM(clientPoint)};
    clientToScreen(edit, &at);
    trackPopupMenu(menu, TPM_LEFTALIGN, at.x, at.y, 0, edit, nullptr);
    destroyMenu(menu);
}

// Returns false for a command that is not one of the menu's, so that MyEditWndProc passes it on to
// the previous procedure.
bool runCommand(HWND window, WPARAM wParam, LPARAM lParam) {
    using namespace plat::ui;
    UINT command = LOWORD(wParam);
    UINT action = 0;
    WPARAM actionW = 0;
    LPARAM actionL = 0;
    switch (command) {
    case ID_EDIT_CUT: action = WM_CUT; break;
    case ID_EDIT_COPY: action = WM_COPY; break;
    case ID_EDIT_PASTE: action = WM_PASTE; break;
    case ID_EDIT_SELECT_ALL:
        action = EM_SETSEL;
        // With actionW left at 0, EM_SETSEL gets the range 0 to -1, which selects the whole text.
        actionL = -1;
        break;
    case ID_EDIT_UNDO: action = WM_UNDO; break;
    default: return false;
    }
    // A menu command (lParam 0) is meant for the focused control; with no
    // focused control the edit control that owns the menu takes it.
    HWND target = lParam == 0 ? getFocus() : window;
    if (!target) {
        target = window;
    }
    sendMessage(target, action, actionW, actionL);
    setFocus(target);
    return true;
}

}  // namespace

void SetOldEditWndProc(WNDPROC previous) { g_oldEditProc = previous; }

LRESULT EditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace plat::ui;
    switch (message) {
    case WM_LBUTTONDOWN: {
        POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        clientToScreen(window, &screen);
        if (recognizeGesture(window, screen, SHRG_RETURNCMD) != GN_CONTEXTMENU) {
            // An ordinary tap counts as not handled, so the previous procedure still gets the
            // press and can place the caret.
            return 0;
        }
        showMenu(window, lParam);
        return 1;
    }
    case WM_COMMAND: return runCommand(window, wParam, lParam) ? 1 : 0;
    default: return 0;
    }
}

LRESULT MyEditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The 1 for "handled" becomes 0, the usual answer to a processed message. The press that
    // opened the menu does not reach the previous procedure.
    if (EditWndProc(window, message, wParam, lParam)) {
        return 0;
    }
    return plat::ui::callWindowProc(g_oldEditProc.load(), window, message, wParam, lParam);
}
