#pragma once
// The resources of chooser's frame and views: the document template string,
// the messages of start-up, the panel and the assistant view, the forms of
// the home panel (101) and the assistant view (1134), the About (1100) and
// Help (1142) boxes, and the pictures.

#include "platform/Types.h"
#include "platform/ui/ResourceModule.h"

// The document template string; its first field is the frame caption.
inline constexpr UINT kDocumentTemplateString = 128;

// Forms and boxes (English ids).
inline constexpr UINT kHomePanelForm = 101;
inline constexpr UINT kLauncherForm = 102;
inline constexpr UINT kAssistantForm = 1134;
inline constexpr UINT kAboutBox = 1100;
inline constexpr UINT kHelpBox = 1142;
inline constexpr UINT kMailForm = 1173;

// Controls of the home panel.
enum HomePanelControl : int {
    kLogoButton = 1000,
    kAssistantButton = 1001,
    kWWWButton = 1003,
    kEMailButton = 1004,
    kBeamButton = 1006,
    kConnectButton = 1007,
    kSpareButton = 1020,
    kHiddenButton = 1026,
    kExplorerButton = 1062,
    kDialerButton = 1090,
};

// Controls of the assistant view.
enum AssistantControl : int {
    kEditNetworkButton = 1000,
    kOkButton = 1015,
    kCancelButton = 1016,
    kNetworkList = 1019,
    kPhoneList = 1020,
    kDeviceList = 1021,
    kCountryList = 1022,
    kMailWizardButton = 1023,
    kDetectButton = 1046,
    kSimList = 1054,
    kProtocolList = 1055,
    kAutoDetectBox = 1056,
    kLocationLabel = 1057,
    kNetworkLabel = 1058,
    kConnectionLabel = 1059,
    kViaLabel = 1060,
    kToLabel = 1061,
};

// The About box's logo picture and version text.
inline constexpr int kAboutLogo = 1045;
inline constexpr int kAboutVersion = 1001;

// Message ids (English).
enum ChooserText : UINT {
    kTextSocketsFailed = 14,
    kTextRunAssistant = 19,
    kTextUtilMissing = 52,
    kTextInitFailed = 53,
    kTextFilesMissing = 54,
    kTextBrowserMissing = 55,
    kTextBrowserFailed = 56,
    kTextInboxFailed = 57,
    kTextWWW = 93,
    kTextEMail = 94,
    kTextBeam = 95,
    kTextConnect = 96,
    kTextDisconnect = 97,
    kTextAssistant = 98,
    kTextWirelessInternet = 99,
    kTextPleaseSelect = 103,
    kTextSelectAllFields = 104,
    kTextSelectValidNetwork = 109,
    kTextBeamQuestion = 112,
    kTextBeamNow = 113,
    kTextExplorer = 116,
    kTextExplorerFailed = 117,
    kTextMailOffline = 118,
    kTextCloseDialer = 120,
    kTextDialerFailed = 121,
    kTextImportQuestion = 123,
    kTextImportFailed = 124,
    kTextExportDone = 125,
    kTextExportFailed = 126,
    kTextNoMailAccounts = 129,
    kTextNoAutoDetect = 135,
    kTextDeviceInfrared = 136,
    // The mail-account view.
    kTextEnterEMail = 3,
    kTextEnterUserId = 4,
    kTextEnterProfile = 6,
    kTextEnterIncoming = 8,
    kTextEnterSmtp = 9,
    kTextBadEMail = 11,
    kTextAccountAdded = 60,
    kTextAccountNotAdded = 61,
    kTextNew = 67,
    kTextSave = 70,
    kTextOfferSender = 101,
    kTextSenderCaption = 102,
    kTextSenderFor = 111,
    kTextCloseMailClient = 114,
    kTextModify = 122,
    kTextAccountNotModified = 132,
    kTextDeleteAccount = 133,
    kTextAccountNotDeleted = 134,
};

// Adds the strings, forms, boxes and pictures above to chooser's module.
void AddViewResources(plat::ui::ResourceModule& module);
