#pragma once
// chooser's own resources, the module "chooser": the string table, the
// dialog templates and the menu bar. The English copies carry the ids below;
// a language's copy carries the id that ResourceLanguage.h maps to.

#include <string>

#include "platform/Types.h"
#include "platform/ui/ResourceModule.h"

// Dialogs (English ids).
inline constexpr UINT kVPNSettingsDialogId = 103;  // English only, never mapped
inline constexpr UINT kPersonalNetworkDialogId = 1169;
inline constexpr UINT kSelectConnectionDialogId = 1171;
inline constexpr UINT kInitialisationDialogId = 1172;
inline constexpr UINT kInitialisationBaseDialogId = 2172;  // the German copy, the id asked for
inline constexpr UINT kWINSConfigurationDialogId = 1174;
inline constexpr UINT kSecurityDialogId = 1175;

// The drop-down list of the Select Connection dialog.
inline constexpr int kConnectionKindList = 1000;

// The menu bar (English id).
inline constexpr UINT kMenuBarId = 911;
enum ChooserMenuCommand : UINT {
    kCommandWINSConfiguration = 40001,
    kCommandExportDatabase = 40002,
    kCommandSecurity = 40004,
    kCommandAdministrator = 40005,
    kCommandVPNSettings = 40006,
    kCommandAbout = 32779,
    kCommandEMailWizard = 32781,
    kCommandHelp = 32782,
    kCommandPersonalNetwork = 32788,
    kCommandExit = 57665,
};

// Strings named by the dialogs (English ids).
inline constexpr UINT kStringUnknownError = 83;  // "... ErrorCode = %d", never mapped
inline constexpr UINT kStringBadAddress = 110;
// The mail client's folders of an account; the inbox name is also the
// caption of the mail client's window.
inline constexpr UINT kStringInboxFolder = 75;
inline constexpr UINT kStringOutboxFolder = 76;
inline constexpr UINT kStringSentFolder = 77;

// The module, registered when first asked for.
plat::ui::ResourceModule& chooserResources();

// The current language's copy of one of chooser's strings (empty when the
// string does not exist).
std::u16string LoadChooserString(UINT id);

// The caption of the mail client's window: the device's mail client shows
// it in the device's own language, which the installer's language may not be.
std::u16string MailClientCaption();
