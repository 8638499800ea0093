/*
 * Shows a modeless progress dialog and keeps it painting while its own thread is busy. The
 * constructor makes the dialog at 0 %, and each show call updates the text and the bar and then
 * dispatches the dialog's pending messages. Updates and the destructor go through window(), which
 * yields null once the dialog is gone, so neither touches a dead handle.
 */
#include "browser/ImportProgressWindow.h"

#include "browser/BrowserResourceIds.h"
#include "engine/browser/LocalizedResourceId.h"
#include "platform/text/Format.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowMessages.h"

namespace qvrweb {

namespace {

using namespace plat::ui;

constexpr int kFullScale = 100;

// Only answers its opening message: the window has nothing to press.
BOOL progressProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// Dispatches what is pending for the window and its controls (painting
// included), leaving every other window's messages queued.
void dispatchPending(HWND dialog) {
    MSG msg;
    // isWindow is asked again on every turn, since a dispatched message may have destroyed the
    // dialog.
    while (isWindow(dialog) && peekMessage(&msg, dialog, 0, 0, PM_REMOVE)) {
        if (!isDialogMessage(dialog, &msg)) {
            translateMessage(&msg);
            dispatchMessage(&msg);
        }
    }
}

}  // namespace

ImportProgressWindow::ImportProgressWindow(HINSTANCE instance, HWND owner) {
    const int id = static_cast<int>(qvr::LocalizedResourceId(instance, IDD_IMPORT_PROGRESS, qvr::RT_DIALOG));
    dialog_ = createDialogParam(instance, id, owner, &progressProc, 0);
    if (!dialog_) {
        return;
    }
    // Only the stacking order changes: the two flags make the zero position and size ignored.
    setWindowPos(dialog_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    sendDlgItemMessage(dialog_, IDC_IMPORT_BAR, PBM_SETRANGE32, 0, kFullScale);
    show(0, 0);
}

ImportProgressWindow::~ImportProgressWindow() {
    if (HWND dialog = window()) {
        destroyWindow(dialog);
    }
}

HWND ImportProgressWindow::window() const { return dialog_ && isWindow(dialog_) ? dialog_ : nullptr; }

int ImportProgressWindow::percent(size_t done, size_t total) {
    // A total of 0 is answered first, as it would divide by zero. 7 of 8 gives 700 / 8 = 87,
    // rounded down.
    return total == 0 ? 0 : static_cast<int>(done * kFullScale / total);
}

std::u16string ImportProgressWindow::percentText(size_t done, size_t total) {
    return plat::formatWide(u"%d %%", percent(done, total));
}

void ImportProgressWindow::show(size_t done, size_t total) {
    HWND dialog = window();
    if (!dialog) {
        return;
    }
    setDlgItemText(dialog, IDC_IMPORT_PERCENT, percentText(done, total));
    sendDlgItemMessage(dialog, IDC_IMPORT_BAR, PBM_SETPOS, static_cast<WPARAM>(percent(done, total)), 0);
    dispatchPending(dialog);
}

}  // namespace qvrweb
