/*
 * Shows a modeless window while its owner is busy. Create hands the object's address to the dialog
 * procedure, which records the window and the current object while the dialog is still being made;
 * Destroy undoes both and may be called repeatedly.
 */
#include "assistant/InitializationWindow.h"

#include "assistant/ChooserResources.h"
#include "assistant/ResourceLanguage.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

namespace {

CInitDlg* g_current = nullptr;

}  // namespace

CInitDlg::~CInitDlg() { Destroy(); }

CInitDlg* CInitDlg::Current() { return g_current; }

BOOL CInitDlg::procedure(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG)
        return FALSE;
    auto* self = reinterpret_cast<CInitDlg*>(lParam);
    setWindowLong(dialog, DWL_USER, lParam);
    self->window_ = dialog;
    g_current = self;
    return self->OnInitDialog();
}

BOOL CInitDlg::OnInitDialog() { return TRUE; }

BOOL CInitDlg::Create(HWND parent) {
    Destroy();
    HWND made =
        createDialogParam(chooserResources().instance(), int(LocalDialogResourceId(kInitialisationBaseDialogId)),
                          parent, procedure, reinterpret_cast<LPARAM>(this));
    if (!made)
        return FALSE;
    window_ = made;
    return TRUE;
}

void CInitDlg::ShowOnTop() {
    if (!window_)
        return;
    showWindow(window_, SW_SHOW);
    setWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Paints at once, because a caller that goes on working on this thread handles no paint
    // message until it is done.
    updateWindow(window_);
}

void CInitDlg::Destroy() {
    if (window_ && isWindow(window_))
        destroyWindow(window_);
    window_ = nullptr;
    // Another object may have opened its window since, and its entry must stay.
    if (g_current == this)
        g_current = nullptr;
}
