/*
 * Runs a settings dialog whose rows are handled by the function pointers in Rows. DoModal passes
 * the object to the dialog procedure, which keeps it in the window's DWL_USER slot and uses it for
 * each later message. OK goes through ok(), where the result of rows_.store decides whether and
 * how the dialog ends.
 */
#include "core/connection/dialogs/AddressSettingsDialog.h"

#include "core/connection/dialogs/NetworkDialogIds.h"
#include "core/connection/dialogs/NetworkDialogTemplates.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

AddressSettingsDialog::AddressSettingsDialog(UINT dialogId, std::initializer_list<int> ownEdits, Rows rows)
    : dialogId_(dialogId), ownEdits_(ownEdits), rows_(rows) {}

int AddressSettingsDialog::DoModal() {
    // Any result other than IDOK, a dialog that failed to open included, is reported as IDCANCEL.
    return RunNetworkDialog(dialogId_, procedure, reinterpret_cast<LPARAM>(this), m_source) == IDOK ? IDOK : IDCANCEL;
}

bool AddressSettingsDialog::readAddresses(HWND dialog, StoredAddresses* addresses) const {
    return ReadCheckedAddresses(dialog, addresses, m_source.showBadAddress);
}

void AddressSettingsDialog::ok(HWND dialog) {
    switch (rows_.store(dialog, *this)) {
    case Stored::KeepOpen: return;
    case Stored::No: endDialog(dialog, IDCANCEL); return;
    case Stored::Yes:
        // Runs before endDialog, so the hook still gets the handle of an open dialog.
        if (m_source.afterStore)
            m_source.afterStore(dialog);
        endDialog(dialog, IDOK);
        return;
    }
}

BOOL AddressSettingsDialog::procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Stored before anything else, because messages sent by the steps below may come back to
        // this procedure and need the object.
        setWindowLong(dialog, DWL_USER, lParam);
        auto* self = reinterpret_cast<AddressSettingsDialog*>(lParam);
        if (self->m_source.subclassEdits) {
            for (int id : self->ownEdits_)
                self->edits_.attach(dialog, {id});
            self->edits_.attach(dialog, {IDC_PRIMARY_ADDRESS, IDC_PRIMARY_ADDRESS + 1, IDC_PRIMARY_ADDRESS + 2,
                                         IDC_PRIMARY_ADDRESS + 3, IDC_SECONDARY_ADDRESS, IDC_SECONDARY_ADDRESS + 1,
                                         IDC_SECONDARY_ADDRESS + 2, IDC_SECONDARY_ADDRESS + 3});
        }
        LimitAddressFields(dialog);
        self->rows_.load(dialog);
        return TRUE;
    }
    auto* self = reinterpret_cast<AddressSettingsDialog*>(getWindowLong(dialog, DWL_USER));
    // WM_DESTROY reaches the dialog before its child windows are destroyed, so the edit fields
    // still exist when their procedures are put back.
    if (self && message == WM_DESTROY)
        self->edits_.restore();
    // Messages that arrive before WM_INITDIALOG find no object in the slot and get the default
    // handling.
    if (message != WM_COMMAND || !self)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK: self->ok(dialog); return TRUE;
    case IDCANCEL: endDialog(dialog, IDCANCEL); return TRUE;
    default: return self->rows_.command ? self->rows_.command(dialog, LOWORD(wParam)) : FALSE;
    }
}
