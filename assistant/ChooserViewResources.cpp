/*
 * Builds chooser's English strings and dialog templates in code and adds them to a resource module
 * through AddViewResources. Each form or box comes from its own function as a finished value, so
 * one can be changed without touching the others. Control ids are unique only within one form:
 * 1004 is the E-Mail button on the home panel and the New button on the mail form. A control
 * therefore has to be looked up in the window it belongs to.
 */
#include "assistant/ChooserViewResources.h"

#include "assistant/PanelPictures.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/WindowStyles.h"

using plat::ui::DialogItemTemplate;
using plat::ui::DialogTemplate;

namespace {

// Entries are keyed by id, so their order is free. Account texts 133 and 134 hold one %s for the
// account; a reworded text must keep exactly one, or it no longer matches the argument it is
// formatted with. The document template string is cut at its line breaks into seven fields, so all
// six breaks must stay, even where the field between two of them is empty.
void addStrings(plat::ui::ResourceModule& module) {
    // The device names at the end run from 136 to 142. Only 136 has a name in ChooserText,
    // kTextDeviceInfrared; the other six are known by number alone, so renumbering one gives no
    // compile error where it is used.
    module.addStrings({
        {kTextSocketsFailed, u"Windows sockets initialization failed."},
        {kTextUtilMissing, u"Failed to load QVRUtil.dll. Please re-install."},
        {kTextInitFailed,
         u"Initialization failed. Please reset the Connection (with Assistant) and add required "
         u"email accounts (with eMail Wizard) later."},
        {kTextFilesMissing, u"Needed files or database are missing or corrupted. Please reinstall."},
        {kTextBrowserMissing, u"Browser (QVRWeb.exe) is missing. Please re-install Velmora"},
        {kTextBrowserFailed, u"Could not start Browser. Close running applications and try again."},
        {kTextInboxFailed, u"Failed to open inbox."},
        {kTextWWW, u"WWW"},
        {kTextEMail, u"E-Mail"},
        {kTextBeam, u"Beam"},
        {kTextConnect, u"Connect..."},
        {kTextDisconnect, u"Disconnect"},
        {kTextAssistant, u"Assistant"},
        {kTextWirelessInternet, u"Wireless Internet"},
        {kTextPleaseSelect, u" <Please Select>"},
        {kTextSelectAllFields, u"Please Select all Fields..."},
        {kTextSelectValidNetwork, u"Please select valid Connection and Network in Assistant"},
        {kTextBeamQuestion, u"You are about to transmit the Velmora suite via infrared.\r\n Continue?"},
        {kTextBeamNow, u"Velmora files succesfull compressed. Do you want to Beam now?"},
        {kTextExplorer, u"Explorer"},
        {kTextExplorerFailed, u"Failed to open Internet Explorer"},
        {kTextMailOffline,
         u"To check and send E-mails, you first have to establish an Internet connection by "
         u"tapping the Connect button. Do you wish to access E-Mails offline?"},
        {kTextCloseDialer,
         u"\"Tavo Phone\" is blocking the port currently. Velmora can connect to internet only if "
         u"you close \"Tavo Phone\". Do you want to close the \"Tavo Phone\" now?"},
        {kTextDialerFailed, u"Could not start Tavo Phone. Close running applications and try again."},
        {kTextImportQuestion, u"Do you wish to import the Velmora Configuration Database?"},
        {kTextImportFailed, u"Velmora Database Import failed. File might be corrupted."},
        {kTextExportDone, u"Export Successful\n\\velmora_db.dat"},
        {kTextExportFailed, u"Export Failed"},
        {kDocumentTemplateString, u"Velmora\n\nVelmora\n\n\nVelmora.Document\nVelmora Document"},
        {kTextNoMailAccounts, u"There are no Mail Accounts configured. Do you wish to add using Assistant?"},
        {kTextNoAutoDetect, u"RQ27 GSM Modem does not support AutoDetect.\nPlease set the values manually."},
        {kTextEnterEMail, u"Please enter your e-mail address. This will be used as the Reply-To Address. "},
        {kTextEnterUserId, u"Please enter the User-ID for your e-mail account."},
        {kTextEnterProfile, u"Please enter some (internal) profile name for this e-mail account. "},
        {kTextEnterIncoming, u"Please enter your POP/IMAP server."},
        {kTextEnterSmtp, u"Please enter the SMTP server for your account."},
        {kTextBadEMail, u"This E-Mail address is not valid."},
        {kTextAccountAdded, u"e-Mail account added."},
        {kTextAccountNotAdded, u"Could not add e-Mail account."},
        {kTextNew, u"New"},
        {kTextSave, u"Save"},
        {kTextOfferSender,
         u"The selected e-Mail provider does not allow to send mail via another Internet access. "
         u"Would you like to create a special Velmora sender-account to send mails with this "
         u"reply-to address?"},
        {kTextSenderCaption, u"Velmora Mail Account"},
        {kTextSenderFor, u"Sender for"},
        {kTextCloseMailClient,
         u"To create or modify or delete a mail account the mail client needs to be closed. Do "
         u"you want to close it now? \r\nIf you want to save any unsaved data, click NO to "
         u"activate Mail Client."},
        {kTextModify, u"Modify"},
        {kTextAccountNotModified, u"Could not modify e-Mail account."},
        {kTextDeleteAccount, u"You are going to delete mail account %s. Are you sure?"},
        {kTextAccountNotDeleted, u"Could not delete email account %s."},
        {136, u"Infrared"},
        {137, u"Cable"},
        {138, u"PPC Bluetooth"},
        {139, u"RQ27 Modem"},
        {140, u"Compaq Wireless Pack"},
        {141, u"TDK bluePAQ"},
        {142, u"Toshiba Bluetooth"},
    });
}

// Owner-drawn, so the system paints no face and the text stays empty: on the home panel the
// picture comes from a BitmapButton and the caption from the view's onDraw.
DialogItemTemplate pictureButton(int id, short x, short y, short cx, short cy) {
    return {WC_BUTTON, id, u"", x, y, cx, cy, BS_OWNERDRAW};
}

DialogItemTemplate hiddenLabel(int id) { return {WC_STATIC, id, u"", 0, 0, 40, 8, 0, 0, false}; }

DialogTemplate homePanel() {
    DialogTemplate form{int(kHomePanelForm), u"", WS_CHILD, 0, 0, 133, 142, {}};
    // Beam and the dialer share the rectangle at 106,94, and the spare button lies on E-Mail at
    // 6,34, so the view has to keep one of each pair hidden. Captions need no entry here: onDraw
    // asks for the buttons' real positions, so moving an item moves its caption too.
    form.items = {
        pictureButton(kLogoButton, 43, 52, 51, 32),
        pictureButton(kAssistantButton, 6, 94, 22, 20),
        pictureButton(kWWWButton, 56, 9, 22, 20),
        pictureButton(kEMailButton, 6, 34, 22, 20),
        pictureButton(kBeamButton, 106, 94, 22, 20),
        pictureButton(kDialerButton, 106, 94, 22, 20),
        pictureButton(kConnectButton, 106, 34, 22, 20),
        pictureButton(kExplorerButton, 56, 112, 22, 20),
        {WC_BUTTON, kSpareButton, u"", 6, 34, 22, 20, 0, 0, false},
        {WC_BUTTON, kHiddenButton, u"", 0, 0, 10, 10, 0, 0, false},
        hiddenLabel(1044),
        hiddenLabel(1045),
        hiddenLabel(1046),
        hiddenLabel(1047),
        hiddenLabel(1048),
        hiddenLabel(1063),
    };
    return form;
}

DialogTemplate assistantForm() {
    constexpr DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    // The labels, buttons and lists are as wide as their longest translation
    // needs; each list's height holds its closed box and its dropped rows.
    DialogTemplate form{int(kAssistantForm), u"", WS_CHILD, 0, 0, 158, 144, {}};
    // Items with -1 cannot be told apart by id, so a text that has to change at run time needs an
    // id of its own, as the Location and Network labels have. The right edge is 152 for the lists
    // (66 + 86), Detect (107 + 45) and the wizard button (76 + 76). The phone list reaches 109 +
    // 63 = 172, past the form's 144, but takes up only its closed box until it is dropped.
    form.items = {
        {WC_BUTTON, -1, u"Assistant", 2, 0, 154, 142, BS_GROUPBOX},
        {WC_BUTTON, kAutoDetectBox, u"Auto Detect", 7, 9, 73, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
        {WC_BUTTON, kDetectButton, u"Detect", 107, 9, 45, 10, WS_TABSTOP},
        {WC_STATIC, kLocationLabel, u"Location:", 7, 29, 57, 8, 0},
        {WC_COMBOBOX, kCountryList, u"", 66, 27, 86, 49, list},
        {WC_STATIC, kNetworkLabel, u"Network:", 7, 42, 57, 8, 0},
        {WC_STATIC, -1, u"Current", 7, 51, 40, 8, 0},
        {WC_COMBOBOX, kNetworkList, u"", 66, 50, 86, 65, list},
        {WC_STATIC, -1, u"SIM", 12, 65, 20, 8, 0},
        {WC_BUTTON, kEditNetworkButton, u"", 35, 64, 8, 8, BS_OWNERDRAW},
        {WC_COMBOBOX, kSimList, u"", 66, 64, 86, 57, list},
        {WC_STATIC, kConnectionLabel, u"Connection:", 7, 83, 57, 8, 0},
        {WC_COMBOBOX, kProtocolList, u"", 66, 81, 86, 39, list},
        {WC_STATIC, kViaLabel, u"Via", 16, 97, 30, 8, 0},
        {WC_COMBOBOX, kDeviceList, u"", 66, 95, 86, 55, list},
        {WC_STATIC, kToLabel, u"To", 16, 111, 30, 8, 0},
        {WC_COMBOBOX, kPhoneList, u"", 66, 109, 86, 63, list},
        {WC_BUTTON, kOkButton, u"OK", 6, 127, 22, 11, WS_TABSTOP},
        {WC_BUTTON, kCancelButton, u"Cancel", 31, 127, 42, 11, WS_TABSTOP},
        {WC_BUTTON, kMailWizardButton, u"e-Mail Wizard...", 76, 127, 76, 11, WS_TABSTOP},
    };
    return form;
}

// The profile list 1006 and the edit field 1016 occupy the same place at 58,3, so they have to be
// shown by turns.
DialogTemplate mailForm() {
    constexpr DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    // The labels and buttons are as wide as their longest translation needs.
    DialogTemplate form{int(kMailForm), u"", WS_CHILD, 0, 0, 160, 160, {}};
    // The label sits two units below the top of its field, to line up with the text inside: Email
    // has its label at 33 and its field at 31. It ends at 4 + 53 = 57, just before the fields
    // start at 58.
    auto label = [](const char16_t* text, short y) { return DialogItemTemplate{WC_STATIC, -1, text, 4, y, 53, 8, 0}; };
    // The right edge is 157: 58 + 99 for the wide fields, 107 + 50 for the Save box, 118 + 39 for
    // Delete. The password field is only 46 wide because the Save box shares its row. Each button
    // row fills 1 to 79 and 81 to 159 of the form's 160 units, so no button can grow wider.
    form.items = {
        label(u"Profile:", 5),
        {WC_COMBOBOX, 1006, u"", 58, 3, 57, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
        {WC_EDIT, 1016, u"", 58, 3, 57, 12, edit},
        {WC_BUTTON, 1061, u"Delete", 118, 3, 39, 12, WS_TABSTOP},
        {WC_BUTTON, 1014, u"Make this profile default", 4, 18, 150, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
        label(u"Email:", 33),
        {WC_EDIT, 1011, u"", 58, 31, 99, 12, edit},
        label(u"User ID:", 47),
        {WC_EDIT, 1008, u"", 58, 45, 99, 12, edit},
        label(u"Password:", 61),
        {WC_EDIT, 1007, u"", 58, 59, 46, 12, edit | ES_PASSWORD},
        {WC_BUTTON, 1010, u"Save", 107, 60, 50, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
        label(u"Protocol:", 75),
        {WC_COMBOBOX, 1055, u"", 58, 73, 99, 45, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
        label(u"POP/IMAP:", 89),
        {WC_EDIT, 1012, u"", 58, 87, 99, 12, edit},
        label(u"SMTP:", 103),
        {WC_EDIT, 1013, u"", 58, 101, 99, 12, edit},
        // New reads "Save" while an account is entered, Modify while one is
        // changed: the longest translations of the four buttons ("Enregistrer"
        // twice, "Abbrechen", "Schließen") are wider together than the form,
        // so they stand in two rows.
        {WC_BUTTON, 1004, u"New", 1, 120, 78, 14, WS_TABSTOP},
        {WC_BUTTON, 1005, u"Modify", 81, 120, 78, 14, WS_TABSTOP},
        {WC_BUTTON, 1017, u"Cancel", 1, 137, 78, 14, WS_TABSTOP},
        {WC_BUTTON, 1111, u"Close", 81, 137, 78, 14, WS_TABSTOP},
    };
    return form;
}

// DS_CENTER places the box, so its 0,0 position has no effect. The version text starts empty and
// has an id so that it can be filled in at run time.
DialogTemplate aboutBox() {
    DialogTemplate box{
        int(kAboutBox), u"About Velmora", WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_CENTER, 0, 0, 150, 161, {}};
    box.items = {
        // Where the logo picture is painted (the box paints its pictures itself).
        {WC_STATIC, kAboutLogo, u"", 49, 40, 51, 32, 0, 0, false},
        {WC_STATIC, -1, u"Version", 30, 100, 40, 10, 0},
        {WC_STATIC, kAboutVersion, u"", 72, 100, 50, 10, 0},
        {WC_BUTTON, IDOK, u"OK", 50, 140, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    };
    return box;
}

DialogTemplate helpBox() {
    DialogTemplate box{int(kHelpBox), u"Help", WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_CENTER, 0, 0, 160, 160, {}};
    struct Line {
        const char16_t* text;
        short y;
    };
    // Rows are 20 apart and 18 high. The last ends at 106 + 18 = 124, above the OK button at 142;
    // a sixth row at 126 would end at 144 and run into it, so the button would have to move down
    // first.
    const Line lines[] = {{u"Modify your settings", 26},
                          {u"Start Internet Browser", 46},
                          {u"Start e-Mail Client", 66},
                          {u"Beam Velmora to another Pocket PC", 86},
                          {u"Connect to internet using current QVR settings", 106}};
    for (const Line& line : lines)
        box.items.push_back({WC_STATIC, -1, line.text, 24, line.y, 132, 18, 0});
    box.items.push_back({WC_BUTTON, IDOK, u"OK", 55, 142, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP});
    return box;
}

}  // namespace

// Has to run before a view or box is created from the module, as CChooserView names its form only
// by id, kHomePanelForm. A new form needs a line here besides its function, or its id leads to
// nothing.
void AddViewResources(plat::ui::ResourceModule& module) {
    addStrings(module);
    module.addDialog(homePanel());
    module.addDialog(assistantForm());
    module.addDialog(mailForm());
    module.addDialog(aboutBox());
    module.addDialog(helpBox());
    AddPanelPictures(module);
}
