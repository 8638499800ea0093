#pragma once
// QVR_DLL's templates of the network settings dialogs (English copies), kept
// in the library's resource module.

#include "core/connection/dialogs/SettingsDialogSource.h"
#include "platform/ui/Dialog.h"

// Registers the templates with QVR_DLL's resources (once per process).
void AddNetworkDialogs();

// Runs a network settings dialog modally in the current language's copy (the
// VPN dialog exists in English only), or the source's own template; the
// dialog's result, -1 when it could not be made.
plat::ui::INT_PTR RunNetworkDialog(UINT dialogId, DLGPROC proc, LPARAM param, const SettingsDialogSource& source = {});

// The English layouts, under the id a program that carries its own copy
// gives them.
plat::ui::DialogTemplate PersonalNetworkTemplate(int id);
plat::ui::DialogTemplate VPNSettingsTemplate(int id);
plat::ui::DialogTemplate WINSSettingsTemplate(int id);
