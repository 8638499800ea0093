#include "assistant/ChooserViewResources.h"

#include "assistant/PanelPictures.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/WindowStyles.h"

using plat::ui::DialogItemTemplate;
using plat::ui::DialogTemplate;

namespace {

void addStrings(plat::ui::ResourceModule& module)
{
    module.addStrings({
        {kTextSocketsFailed, u"Windows sockets initialization failed."},
        {kTextUtilMissing, u"Failed to load QVRUtil.dll. Please re-install."},
        {kTextInitFailed, u"Initialization failed. Please reset the Connection (with Assistant) and add required "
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
        {kTextMailOffline, u"To check and send E-mails, you first have to establish an Internet connection by "
                           u"tapping the Connect button. Do you wish to access E-Mails offline?"},
        {kTextCloseDialer, u"\"Tavo Phone\" is blocking the port currently. Velmora can connect to internet only if "
                           u"you close \"Tavo Phone\". Do you want to close the \"Tavo Phone\" now?"},
        {kTextDialerFailed, u"Could not start Tavo Phone. Close running applications and try again."},
        {kTextImportQuestion, u"Do you wish to import the Velmora Configuration Database?"},
        {kTextImportFailed, u"Velmora Database Import failed. File might be corrupted."},
        {kTextExportDone, u"Export Successful\n\\velmora_db.dat"},
        {kTextExportFailed, u"Export Failed"},
        {kDocumentTemplateString, u"Velmora\n\nVelmora\n\n\nVelmora.Document\nVelmora Document"},
        {kTextNoMailAccounts, u"There are no Mail Accounts configured. Do you wish to add using Assistant?"},
        {kTextNoAutoDetect, u"RQ27 GSM Modem does not support AutoDetect.\nPlease set the values manually."},
        {136, u"Infrared"},
        {137, u"Cable"},
        {138, u"PPC Bluetooth"},
        {139, u"RQ27 Modem"},
        {140, u"Compaq Wireless Pack"},
        {141, u"TDK bluePAQ"},
        {142, u"Toshiba Bluetooth"},
    });
}

DialogItemTemplate pictureButton(int id, short x, short y, short cx, short cy)
{
    return {WC_BUTTON, id, u"", x, y, cx, cy, BS_OWNERDRAW};
}

DialogItemTemplate hiddenLabel(int id)
{
    return {WC_STATIC, id, u"", 0, 0, 40, 8, 0, 0, false};
}

DialogTemplate homePanel()
{
    DialogTemplate form {int(kHomePanelForm), u"", WS_CHILD, 0, 0, 133, 142, {}};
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

DialogTemplate assistantForm()
{
    constexpr DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    // The lists take the height of their closed box: the window system paints
    // a drop-down list's whole window, which would cover the controls below.
    constexpr short kClosedListHeight = 12;
    DialogTemplate form {int(kAssistantForm), u"", WS_CHILD, 0, 0, 136, 144, {}};
    form.items = {
        {WC_BUTTON, -1, u"Assistant", 2, 0, 132, 142, BS_GROUPBOX},
        {WC_BUTTON, kAutoDetectBox, u"Auto Detect", 7, 9, 66, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
        {WC_BUTTON, kDetectButton, u"Detect", 84, 9, 45, 10, WS_TABSTOP},
        {WC_STATIC, kLocationLabel, u"Location:", 7, 29, 47, 8, 0},
        {WC_COMBOBOX, kCountryList, u"", 55, 27, 75, kClosedListHeight, list},
        {WC_STATIC, kNetworkLabel, u"Network:", 7, 42, 47, 8, 0},
        {WC_STATIC, -1, u"Current", 7, 51, 40, 8, 0},
        {WC_COMBOBOX, kNetworkList, u"", 55, 50, 75, kClosedListHeight, list},
        {WC_STATIC, -1, u"SIM", 12, 65, 20, 8, 0},
        {WC_BUTTON, kEditNetworkButton, u"", 35, 64, 8, 8, BS_OWNERDRAW},
        {WC_COMBOBOX, kSimList, u"", 55, 64, 75, kClosedListHeight, list},
        {WC_STATIC, kConnectionLabel, u"Connection:", 7, 83, 47, 8, 0},
        {WC_COMBOBOX, kProtocolList, u"", 55, 81, 75, kClosedListHeight, list},
        {WC_STATIC, kViaLabel, u"Via", 16, 97, 30, 8, 0},
        {WC_COMBOBOX, kDeviceList, u"", 55, 95, 75, kClosedListHeight, list},
        {WC_STATIC, kToLabel, u"To", 16, 111, 30, 8, 0},
        {WC_COMBOBOX, kPhoneList, u"", 55, 109, 75, kClosedListHeight, list},
        {WC_BUTTON, kOkButton, u"OK", 6, 127, 22, 11, WS_TABSTOP},
        {WC_BUTTON, kCancelButton, u"Cancel", 31, 127, 33, 11, WS_TABSTOP},
        {WC_BUTTON, kMailWizardButton, u"e-Mail Wizard...", 67, 127, 63, 11, WS_TABSTOP},
    };
    return form;
}

DialogTemplate aboutBox()
{
    DialogTemplate box {int(kAboutBox), u"About Velmora", WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_CENTER, 0, 0, 150,
                        161, {}};
    box.items = {
        {WC_STATIC, -1, u"", 10, 4, 130, 20, SS_BITMAP},
        {WC_STATIC, kAboutLogo, u"", 49, 40, 51, 32, SS_BITMAP},
        {WC_STATIC, -1, u"Version", 30, 100, 40, 10, 0},
        {WC_STATIC, kAboutVersion, u"", 72, 100, 50, 10, 0},
        {WC_BUTTON, IDOK, u"OK", 50, 140, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    };
    return box;
}

DialogTemplate helpBox()
{
    DialogTemplate box {int(kHelpBox), u"Help", WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_CENTER, 0, 0, 160, 150, {}};
    struct Line {
        const char16_t* text;
        short y;
    };
    const Line lines[] = {{u"Modify your settings", 26},
                          {u"Start Internet Browser", 44},
                          {u"Start e-Mail Client", 62},
                          {u"Beam Velmora to another Pocket PC", 80},
                          {u"Connect to internet using current QVR settings", 98}};
    box.items.push_back({WC_STATIC, -1, u"Velmora Help", 4, 4, 150, 16, SS_CENTER});
    for (const Line& line : lines)
        box.items.push_back({WC_STATIC, -1, line.text, 24, line.y, 132, 16, 0});
    box.items.push_back({WC_BUTTON, IDOK, u"OK", 55, 130, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP});
    return box;
}

}  // namespace

void AddViewResources(plat::ui::ResourceModule& module)
{
    addStrings(module);
    module.addDialog(homePanel());
    module.addDialog(assistantForm());
    module.addDialog(aboutBox());
    module.addDialog(helpBox());
    AddPanelPictures(module);
}
