#pragma once
// QVR_DLL's templates of the connection-time dialogs (English copies), kept
// in the library's resource module.

#include <optional>

#include "platform/ui/Dialog.h"

// Registers the templates with QVR_DLL's resources (once per process).
void AddConnectionDialogs();

// The English layout of one of these dialogs under the id a program that
// carries its own copy gives it; nullopt for an unknown dialog.
std::optional<plat::ui::DialogTemplate> ConnectionDialogTemplate(UINT dialogId, int id);

// Opens a connection dialog in the current language's copy: modal, or
// modeless when `modeless` is set (then the window, else the result).
plat::ui::INT_PTR RunConnectionDialog(UINT dialogId, HWND parent, DLGPROC proc, LPARAM param);
HWND CreateConnectionDialog(UINT dialogId, HWND parent, DLGPROC proc, LPARAM param);
