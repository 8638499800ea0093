#pragma once
// What the VPN and WINS settings dialogs share: a modal settings dialog of the
// connection code whose last rows are the two address rows (AddressFields.h).
// It opens the template its source names, subclasses the edit fields when the
// source asks for it, limits the address fields and lets the dialog fill its
// rows; OK has the dialog store its settings, then runs the source's
// afterStore and ends with IDOK, or ends with IDCANCEL when they could not be
// stored; Cancel ends with IDCANCEL. Used on the user-interface thread only.

#include <initializer_list>
#include <vector>

#include "core/connection/dialogs/AddressFields.h"
#include "core/connection/dialogs/SettingsDialogSource.h"
#include "core/connection/dialogs/SubclassedEdits.h"
#include "platform/Types.h"
#include "platform/ui/WindowTypes.h"

class AddressSettingsDialog {
public:
    // The template, message and extra work on OK (QVR_DLL's template unless
    // a program gives its own).
    SettingsDialogSource m_source;

    AddressSettingsDialog(const AddressSettingsDialog&) = delete;
    AddressSettingsDialog& operator=(const AddressSettingsDialog&) = delete;

    // IDOK after the settings were stored, IDCANCEL otherwise.
    int DoModal();

    // What OK's store did.
    enum class Stored { KeepOpen, Yes, No };

    // What one dialog does with its rows.
    struct Rows {
        // Fills the rows from the stored settings (the address fields are limited).
        void (*load)(HWND dialog);
        // OK: reads and stores the rows; KeepOpen after a message about them.
        Stored (*store)(HWND dialog, const AddressSettingsDialog& self);
        // A command besides OK and Cancel (may be null); what the dialog
        // procedure returns.
        BOOL (*command)(HWND dialog, int id);
    };

    // Both address rows as stored text when the address rule holds; otherwise
    // the source's message is shown and false returned.
    bool readAddresses(HWND dialog, StoredAddresses* addresses) const;

protected:
    // `dialogId`: QVR_DLL's template; `ownEdits`: the dialog's edit fields
    // above the address rows, subclassed before them.
    AddressSettingsDialog(UINT dialogId, std::initializer_list<int> ownEdits, Rows rows);
    ~AddressSettingsDialog() = default;

private:
    static BOOL procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void ok(HWND dialog);

    UINT dialogId_;
    std::vector<int> ownEdits_;
    Rows rows_;
    SubclassedEdits edits_;
};
