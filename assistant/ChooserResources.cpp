/*
 * Fills chooser's resource module and reads strings back from it. The first call of
 * chooserResources adds the English strings, dialogs and menu bar and the folder names of the mail
 * client, then leaves the other translations to addLanguageCopies, which runs on demand. That
 * later pass takes the English resources as its source and keeps copies that are already there, so
 * what is added first decides what it makes. The two string loaders map an English id to a
 * language's copy, one for the current language and one for the device's.
 */
#include "assistant/ChooserResources.h"

#include <vector>

#include "assistant/ChooserLanguageCopies.h"
#include "assistant/ChooserViewResources.h"
#include "assistant/ResourceLanguage.h"
#include "core/connection/dialogs/ConnectionChoosers.h"
#include "core/connection/dialogs/ConnectionDialogTemplates.h"
#include "core/connection/dialogs/NetworkDialogTemplates.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WindowStyles.h"

using plat::ui::DialogItemTemplate;
using plat::ui::DialogTemplate;
using plat::ui::MenuItemTemplate;
using plat::ui::MenuTemplate;

namespace {

// The English string table: the status and dialling texts and the dialogs'
// messages.
void addEnglishStrings(plat::ui::ResourceModule& module) {
    // These texts are also the keys of the translation tables, so rewording one here means
    // changing the same key in each language's table. Ids must stay below 1000: addLanguageCopies
    // looks no further, and the copies of the first language begin there. Strings 46 and 47 have
    // the same text and so share one row of a table.
    module.addStrings({
        {18, u"QVR Connection settings exist."},
        {19, u"Please open the \"Assistant\" and perform an \"Autodetect\" before your first connection. "},
        {20, u"QVR-Connection is not active."},
        {21, u"QVR-Connection already running."},
        {22, u"Currently another connection is active."},
        {23, u"QVR-Connection established."},
        {24, u"QVR Database not found. Please re-install Velmora."},
        {25,
         u"The mobile provider that you are currently using is no longer a valid provider for Velmora. Please "
         u"contact Velmora support."},
        {26, u"Currently active connection is not a valid QVRConnection."},
        {27, u"An error occured while dialing. Please check the connection between your PDA and Mobile."},
        {28, u"Connection handle is invalid. Unable to disconnect."},
        {29, u"QVR-Connection disconnected"},
        {30, u"Error occured due to insufficient memory. \nPlease close other running programs and try again."},
        {31, u"An unknown error occured. Please contact Velmora support."},
        {32, u"QVRConnection in progress."},
        {33, u"QVRConnection canceled while connecting."},
        {34, u"Invalid Dial-In Number. Please set the connection with \"Assistant\"."},
        {35, u"GPRS Error: Accesspoint not found or corrupted."},
        {36, u"Needed connection information missing. Please reset the connection using \"Assistant\"."},
        {37, u"GPRS connection is invalid. Reset the connection with \"Assistant\"."},
        {38,
         u"The username of the current connection doesnot match with QVRConnection username. Please reset the "
         u"connection with \"Assistant\""},
        {39,
         u"The password of the current connection doesnot match with QVRConnection password. Please reset the "
         u"connection with \"Assistant\"."},
        {42, u"Opening port..."},
        {43, u"Port Opened."},
        {44, u"Connecting to device..."},
        {45, u"Connected to device."},
        {46, u"Authenticating..."},
        {47, u"Authenticating..."},
        {48, u"Authentication successfully completed."},
        {49, u"Connected."},
        {50, u"Disconnected."},
        {kStringInboxFolder, u"Inbox"},
        {kStringOutboxFolder, u"Outbox"},
        {kStringSentFolder, u"Sent"},
        {78, u"Invalid modem type."},
        {82, u"A win32 error occured. ErrorCode = %d"},
        {kStringUnknownError, u"An unknown error occured. ErrorCode = %d"},
        {84, u"Required connection information missing in the registry"},
        {85, u"You are attempting to use your home network GPRS settings abroad. Proceed?"},
        {86, u"Invalid ISP in Assistant data."},
        {87, u"Invalid phone type in Assistant data."},
        {88, u"Invalid country in Assistant data"},
        {89, u"Invalid connection type in Assistant data."},
        {90, u"Unable to instantiate QVRUtil.dll. Please make sure that the dll exists."},
        {91, u"QVRConnection is corrupted. Please reset the connection with \"Assistant\"."},
        {92, u"The account you are trying to add already exists."},
        {kStringBadAddress, u"DNS Values should be in the range of 1-255"},
        {115, u"Velmora cannot connect as the \"Tavo Phone\" is currently blocking the port."},
    });
}

// The language copies of the mail client's folder names (string 75 is also
// the caption of the mail client's window).
void addFolderNameCopies(plat::ui::ResourceModule& module) {
    // The numbers added are the string bases of the languages, so the Italian inbox is 2000 + 75 =
    // 2075. As these ids are taken before addLanguageCopies runs, its pass leaves them as they
    // are, whatever the tables say.
    module.addStrings({
        {1000 + kStringInboxFolder, u"Posteingang"},
        {1000 + kStringOutboxFolder, u"Postausgang"},
        {1000 + kStringSentFolder, u"Gesendet"},
        {2000 + kStringInboxFolder, u"Postainarrivo"},
        {2000 + kStringOutboxFolder, u"Postainuscita"},
        {2000 + kStringSentFolder, u"Postainviata"},
        {3000 + kStringInboxFolder, u"Entrada"},
        {3000 + kStringOutboxFolder, u"Salida"},
        {3000 + kStringSentFolder, u"Enviado"},
        {4000 + kStringInboxFolder, u"Boîte de réception"},
        {4000 + kStringOutboxFolder, u"Boîte des e-mails sortants"},
        {4000 + kStringSentFolder, u"Envoyé"},
    });
}

// Buttons share one size, 50 by 14, and can be reached with the Tab key; `style` adds to that, as
// BS_DEFPUSHBUTTON does for OK.
DialogItemTemplate button(int id, const char16_t* caption, short x, short y, DWORD style = 0) {
    return {WC_BUTTON, id, caption, x, y, 50, 14, WS_TABSTOP | style};
}

DialogTemplate selectConnectionDialog() {
    // The buttons fit the width of 140: OK spans 20 to 70 and Cancel 76 to 126. The list's height
    // of 60 includes its dropped part, as Windows counts it for a combo box, so it may reach past
    // the buttons at 68. The list starts empty and has to be filled by the dialog's code.
    DialogTemplate dialog{
        int(kSelectConnectionDialogId), u"Select Connection", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 40, 140, 90, {}};
    dialog.items = {
        {WC_STATIC, -1, u"Please select the type of connection you want to use with your mobile", 7, 7, 126, 30, 0},
        {WC_COMBOBOX, kConnectionKindList, u"", 7, 40, 126, 60, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
        button(IDOK, u"OK", 20, 68, BS_DEFPUSHBUTTON),
        button(IDCANCEL, u"Cancel", 76, 68),
    };
    return dialog;
}

// The initialisation window: no buttons; start-up shows it.
DialogTemplate initialisationDialog(UINT id) {
    DialogTemplate dialog{int(id), u"Velmora Wireless Internet", WS_POPUP | WS_CAPTION, 10, 50, 140, 50, {}};
    dialog.items = {{WC_STATIC, -1, u"Velmora is being initialized ", 7, 18, 126, 12, SS_CENTER}};
    return dialog;
}

// The two top entries only open their popups and so carry command 0; the entries below them carry
// the ids of ChooserMenuCommand. A text added here needs a translation in each language, because a
// single text without one leaves that language without a menu bar of its own.
MenuTemplate menuBar() {
    MenuItemTemplate options{u"Options", 0, 0, {}};
    options.popup = {
        {u"Administrator", kCommandAdministrator, 0, {}},
        {u"VPN Settings", kCommandVPNSettings, 0, {}},
        {u"Security...", kCommandSecurity, 0, {}},
        {u"WINS Configuration", kCommandWINSConfiguration, 0, {}},
        {u"Export Database", kCommandExportDatabase, 0, {}},
        {u"E-Mail Wizard...", kCommandEMailWizard, 0, {}},
        {u"Personal Network Settings", kCommandPersonalNetwork, 0, {}},
    };
    MenuItemTemplate application{u"Application", 0, 0, {}};
    application.popup = {
        {u"About", kCommandAbout, 0, {}},
        {u"Help", kCommandHelp, 0, {}},
        {u"Exit", kCommandExit, 0, {}},
    };
    return MenuTemplate{{options, application}};
}

void addDialogs(plat::ui::ResourceModule& module) {
    // The settings dialogs have the layout of QVR_DLL's copies under chooser's ids.
    module.addDialog(VPNSettingsTemplate(int(kVPNSettingsDialogId)));
    module.addDialog(PersonalNetworkTemplate(int(kPersonalNetworkDialogId)));
    module.addDialog(WINSSettingsTemplate(int(kWINSConfigurationDialogId)));
    // The template is optional. Without it the module has no dialog 1175, and the language pass
    // then skips that id too.
    if (auto security = ConnectionDialogTemplate(IDD_SECURITY, int(kSecurityDialogId)))
        module.addDialog(*security);
    module.addDialog(selectConnectionDialog());
    module.addDialog(initialisationDialog(kInitialisationDialogId));
}

// The German, Italian, Spanish and French copies. String 83 is always loaded
// by its own id and the VPN settings stay English, so neither is copied. The
// initialisation window's base id is its German copy; should that copy be
// missing, the English window stands in under that id.
void addLanguageCopies(plat::ui::ResourceModule& module) {
    std::vector<UINT> strings;
    // The ids have gaps, such as 40 and 41, so each one is checked before it is listed. A new
    // string below 1000 is picked up here without further work.
    for (UINT id = 1; id < 1000; ++id) {
        if (id != kStringUnknownError && module.hasString(id))
            strings.push_back(id);
    }
    // Dialogs, unlike strings, are listed by hand under their English ids; one that is not listed
    // gets no copies.
    AddChooserLanguageCopies(
        module, strings,
        {kPersonalNetworkDialogId, kSelectConnectionDialogId, kInitialisationDialogId, kWINSConfigurationDialogId,
         kSecurityDialogId, kAssistantForm, kMailForm, kAboutBox, kHelpBox},
        kMenuBarId);
    // This has to come after the copying. If the English window took id 2172 first, the pass would
    // find the id in use and never make the German copy, which is 2000 + 172.
    if (!module.hasDialog(kInitialisationBaseDialogId))
        module.addDialog(initialisationDialog(kInitialisationBaseDialogId));
}

// Every copy's id lies above the English menu bar's (the menu bars' copies
// follow it) and within the last language's dialogs (French, 5000 + n).
constexpr UINT kFirstCopyId = kMenuBarId + 1;
// The range from 912 to 5999 covers the menu bars from 922 to 955, the strings from 1000 and the
// dialogs from 2000 up to the French ones, such as 5175. A further language with a dialog base of
// 6000 would need a higher limit.
constexpr UINT kLastCopyId = 5999;

}  // namespace

plat::ui::ResourceModule& chooserResources() {
    // The static's initialiser runs once, even if several threads make the first call together.
    // The module is never deleted, so references to it stay valid until the program ends.
    static plat::ui::ResourceModule* module = [] {
        auto* made = new plat::ui::ResourceModule(u"chooser");
        addEnglishStrings(*made);
        addFolderNameCopies(*made);
        addDialogs(*made);
        made->addMenu(kMenuBarId, menuBar());
        AddViewResources(*made);
        // Most runs show only the device's own language: the copies are
        // made when one is first asked for, not at start.
        made->addTablesOnDemand(kFirstCopyId, kLastCopyId, addLanguageCopies);
        // Registered last, so that whoever finds the module through the registry finds it already
        // filled and with its on-demand range set.
        plat::ui::ResourceModule::add(*made);
        return made;
    }();
    return *module;
}

// Takes the English id and maps it to the current language itself. A missing string gives an empty
// text and no error, so a caller cannot tell it from a string that is empty.
std::u16string LoadChooserString(UINT id) {
    return chooserResources().string(LocalResourceId(kStringResource, id)).value_or(u"");
}

std::u16string MailClientCaption() {
    // Names the module and the language explicitly, where LoadChooserString goes by the current
    // language. On an Italian device string 75 maps to 2075, "Postainarrivo", even while chooser
    // itself runs in German.
    const UINT id =
        LocalResourceIdIn(chooserResources(), DeviceResourceLanguage(), kStringResource, kStringInboxFolder);
    return chooserResources().string(id).value_or(u"");
}
