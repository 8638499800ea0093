#pragma once
// Where a settings dialog of the connection code takes its template and its
// message from, and what its owner adds to OK. By default the dialog opens
// QVR_DLL's own template in the current language and shows QVR_DLL's string
// for a bad address. A program that carries its own copy of the dialog names
// its module and template, its own message, and work to run once the
// settings are stored (with the dialog still open, as the owner).

#include <functional>

#include "platform/ui/WindowTypes.h"

struct SettingsDialogSource {
    HINSTANCE module = nullptr;                   // nullptr: QVR_DLL's own template
    int templateId = 0;                           // the template's id in `module`
    std::function<void()> showBadAddress;         // empty: QVR_DLL's string 92
    std::function<void(HWND dialog)> afterStore;  // empty: nothing more
    // The edit fields get the shared edit-control procedure (as the personal
    // network dialog's always do).
    bool subclassEdits = false;

    bool ownTemplate() const { return module != nullptr; }
};
