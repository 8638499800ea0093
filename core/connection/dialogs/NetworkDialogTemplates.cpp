/*
 * Builds the English layouts of the network settings dialogs in code and runs them. Small helpers
 * make single controls or address rows, the dialog builders assemble these into templates, and
 * AddNetworkDialogs registers the templates with the library's resources. RunNetworkDialog then
 * opens either the registered copy for the current language or a template the caller brings along.
 * The control ids tie a layout to its dialog procedure, so layout and procedure have to change
 * together.
 */
#include "core/connection/dialogs/NetworkDialogTemplates.h"

#include <mutex>
#include <vector>

#include "core/connection/dialogs/NetworkDialogIds.h"
#include "core/services/Language.h"
#include "core/services/QvrResourceModule.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/WindowStyles.h"

using plat::ui::DialogItemTemplate;
using plat::ui::DialogTemplate;

namespace {

constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_VISIBLE;

// A label is 10 units high, two less than an edit field, and is placed two units lower so that the
// texts line up. With visible false the control is still part of the dialog and can be shown later
// by its id.
DialogItemTemplate label(int id, const char16_t* text, short x, short y, short cx, bool visible = true) {
    DialogItemTemplate item{WC_STATIC, id, text, x, y, cx, 10, 0};
    item.visible = visible;
    return item;
}

// ES_AUTOHSCROLL lets the text grow beyond the visible width; without it, typing would stop at the
// right edge. The style parameter adds what one field needs, such as ES_PASSWORD or ES_NUMBER.
DialogItemTemplate edit(int id, short x, short y, short cx, DWORD style = 0, bool visible = true) {
    DialogItemTemplate item{WC_EDIT, id, u"", x, y, cx, 12, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | style};
    item.visible = visible;
    return item;
}

DialogItemTemplate checkBox(int id, const char16_t* text, short x, short y, short cx, bool visible = true) {
    DialogItemTemplate item{WC_BUTTON, id, text, x, y, cx, 12, WS_TABSTOP | BS_AUTOCHECKBOX};
    item.visible = visible;
    return item;
}

DialogItemTemplate button(int id, const char16_t* caption, short x, short y, short cx = 45, DWORD style = 0) {
    return {WC_BUTTON, id, caption, x, y, cx, 14, WS_TABSTOP | style};
}

// For a combo box the height of 70 includes the opened list, not just the closed field.
DialogItemTemplate dropDown(int id, short x, short y, short cx) {
    return {WC_COMBOBOX, id, u"", x, y, cx, 70, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST};
}

// One address row: its label, four number fields and the dots between them.
void addressRow(std::vector<DialogItemTemplate>& items, int firstId, int labelId, int dotsId, const char16_t* text,
                short x, short fieldsX, short y, bool visible) {
    // Fields repeat every 18 + 5 = 23 units: with fieldsX 59 they start at 59, 82, 105 and 128,
    // and the last one ends at 146.
    constexpr short kField = 18;
    constexpr short kDot = 5;
    // The label takes the room up to two units before the first field, for example 59 - 7 - 2 = 50
    // units.
    items.push_back(label(labelId, text, x, y + 2, short(fieldsX - x - 2), visible));
    for (short i = 0; i < 4; ++i) {
        short fieldX = short(fieldsX + i * (kField + kDot));
        // The fields get consecutive ids, so a row starting at 1068 uses 1068 to 1071 and the next
        // row may not begin before 1072. ES_NUMBER admits only typed digits and does not limit the
        // value.
        items.push_back(edit(firstId + i, fieldX, y, kField, ES_NUMBER, visible));
        // Four fields need three dots. With a field at 59 the dot starts at 59 + 18 + 1 = 78 and
        // is 4 wide, ending at 82 where the next field begins.
        if (i < 3)
            items.push_back(label(dotsId + i, u".", short(fieldX + kField + 1), y + 2, kDot - 1, visible));
    }
}

void addressRows(std::vector<DialogItemTemplate>& items, short x, short fieldsX, short y, bool visible) {
    addressRow(items, IDC_PRIMARY_ADDRESS, IDC_PRIMARY_LABEL, IDC_PRIMARY_DOTS, u"Primary:", x, fieldsX, y, visible);
    // Fields are 12 units high, so a step of 16 leaves a gap of 4 between the rows.
    addressRow(items, IDC_SECONDARY_ADDRESS, IDC_SECONDARY_LABEL, IDC_SECONDARY_DOTS, u"Secondary:", x, fieldsX,
               short(y + 16), visible);
}

DialogTemplate personalNetworkDialog(int id) {
    DialogTemplate dialog{id, u"Personal Network Settings", kPopup, 0, 0, 0, 0, {}};
    auto& items = dialog.items;
    items.push_back({WC_BUTTON, -1, u"Personal Network Settings", 2, 2, 156, 144, BS_GROUPBOX});
    items.push_back(label(-1, u"Network:", 7, 16, 56));
    items.push_back(dropDown(IDC_PN_NETWORK, 65, 14, 89));
    items.push_back(label(-1, u"Connection:", 7, 31, 56));
    items.push_back(dropDown(IDC_PN_KIND, 65, 29, 89));
    items.push_back(checkBox(IDC_PN_ACTIVE, u"Active", 7, 43, 100));
    items.push_back(label(-1, u"User name:", 7, 58, 56));
    items.push_back(edit(IDC_PN_USER, 65, 56, 89));
    items.push_back(label(-1, u"Password:", 7, 73, 56));
    items.push_back(edit(IDC_PN_PASSWORD, 65, 71, 89, ES_PASSWORD));
    // This label has an id, unlike the fixed ones with -1, so that its text can be switched
    // between phone number and APN.
    items.push_back(label(IDC_PN_NUMBER_LABEL, u"Phone:", 7, 88, 56));
    items.push_back(edit(IDC_PN_NUMBER, 65, 86, 89));
    items.push_back(checkBox(IDC_PN_QUERY_DNS, u"Query DNS", 7, 100, 100));
    addressRows(items, 7, 59, 113, true);
    // BS_DEFPUSHBUTTON makes Enter press Save, which sends its own id here and not IDOK.
    items.push_back(button(IDC_PN_SAVE, u"Save", 7, 150, 48, BS_DEFPUSHBUTTON));
    items.push_back(button(IDC_PN_DELETE, u"Delete", 57, 150, 48));
    items.push_back(button(IDCANCEL, u"Cancel", 107, 150, 48));
    return dialog;
}

DialogTemplate networkSettingsDialog() {
    DialogTemplate dialog{IDD_NETWORK_SETTINGS, u"Network Settings", kPopup, 0, 0, 0, 0, {}};
    auto& items = dialog.items;
    // Made without label() because its height of 20 leaves room for the text to wrap onto a second
    // line.
    items.push_back({WC_STATIC, -1, u"Network Provider", 8, 3, 52, 20, 0});
    items.push_back(edit(IDC_NS_NAME, 60, 7, 92));
    items.push_back(label(-1, u"Country", 8, 25, 52));
    items.push_back(edit(IDC_NS_COUNTRY, 60, 23, 92));
    // The page controls belong to the dialog, not to the tab control. Both pages use the same
    // places, phone and APN both at 60, 58 for instance, so only one page may be visible at a
    // time.
    items.push_back({WC_TABCONTROL, IDC_NS_TABS, u"", 3, 40, 154, 108, WS_TABSTOP});
    // "GSM / HSCSD" page.
    items.push_back(label(IDC_NS_PHONE_LABEL, u"Phone:", 8, 60, 52));
    items.push_back(edit(IDC_NS_PHONE, 60, 58, 92));
    items.push_back(label(IDC_NS_GSM_USER_LABEL, u"User name:", 8, 76, 52));
    items.push_back(edit(IDC_NS_GSM_USER, 60, 74, 92));
    items.push_back(label(IDC_NS_GSM_PASSWORD_LABEL, u"Password:", 8, 92, 52));
    items.push_back(edit(IDC_NS_GSM_PASSWORD, 60, 90, 92, ES_PASSWORD));
    items.push_back(checkBox(IDC_NS_HSCSD, u"HSCSD", 8, 108, 90));
    // "GPRS" page, hidden until its tab is chosen.
    items.push_back(label(IDC_NS_APN_LABEL, u"APN:", 8, 60, 52, false));
    items.push_back(edit(IDC_NS_APN, 60, 58, 92, 0, false));
    items.push_back(label(IDC_NS_GPRS_USER_LABEL, u"User name:", 8, 76, 52, false));
    items.push_back(edit(IDC_NS_GPRS_USER, 60, 74, 92, 0, false));
    items.push_back(label(IDC_NS_GPRS_PASSWORD_LABEL, u"Password:", 8, 92, 52, false));
    items.push_back(edit(IDC_NS_GPRS_PASSWORD, 60, 90, 92, ES_PASSWORD, false));
    // The address rows belong to the GPRS page. They start at the height of the HSCSD check box of
    // the other page and so have to start hidden.
    addressRows(items, 8, 60, 108, false);
    items.push_back(button(IDOK, u"OK", 30, 150, 45, BS_DEFPUSHBUTTON));
    items.push_back(button(IDCANCEL, u"Cancel", 85, 150));
    return dialog;
}

DialogTemplate winsSettingsDialog(int id) {
    DialogTemplate dialog{id, u"WINS Settings", kPopup, 6, 40, 148, 96, {}};
    auto& items = dialog.items;
    items.push_back({WC_STATIC, -1, u"Please provide your WINS server details", 7, 7, 126, 20, 0});
    addressRows(items, 7, 57, 32, true);
    items.push_back(button(IDOK, u"OK", 20, 74, 45, BS_DEFPUSHBUTTON));
    items.push_back(button(IDCANCEL, u"Cancel", 75, 74));
    return dialog;
}

DialogTemplate vpnSettingsDialog(int id) {
    DialogTemplate dialog{id, u"VPN Settings", kPopup, 0, 0, 0, 0, {}};
    auto& items = dialog.items;
    items.push_back(checkBox(IDC_VPN_ACTIVE, u"Active", 7, 7, 100));
    items.push_back(label(-1, u"Host name:", 7, 25, 50));
    items.push_back(edit(IDC_VPN_HOST, 59, 23, 95));
    items.push_back(label(-1, u"User name:", 7, 41, 50));
    items.push_back(edit(IDC_VPN_USER, 59, 39, 95));
    items.push_back(label(-1, u"Password:", 7, 57, 50));
    items.push_back(edit(IDC_VPN_PASSWORD, 59, 55, 95, ES_PASSWORD));
    items.push_back(checkBox(IDC_VPN_NAME_SERVERS, u"Use Specific Name Servers", 7, 73, 147));
    // The second row starts at 89 + 16 = 105 and ends at 117, which keeps it clear of the buttons
    // at 127.
    addressRows(items, 7, 59, 89, true);
    items.push_back(button(IDOK, u"OK", 30, 127, 45, BS_DEFPUSHBUTTON));
    items.push_back(button(IDCANCEL, u"Cancel", 85, 127));
    return dialog;
}

}  // namespace

// May be called before every dialog: the first call registers the templates, and a call made
// meanwhile on another thread waits for it, so the templates are registered whenever this returns.
void AddNetworkDialogs() {
    static std::once_flag once;
    std::call_once(once, [] {
        addQvrDialog(personalNetworkDialog(IDD_PERSONAL_NETWORK));
        addQvrDialog(networkSettingsDialog());
        addQvrDialog(winsSettingsDialog(IDD_WINS_SETTINGS));
        addQvrDialog(vpnSettingsDialog(IDD_VPN_SETTINGS));
    });
}

// These hand out the same layouts under an id of the caller's choice. The control ids stay the
// same, so one dialog procedure serves both the library's copy and the caller's.
DialogTemplate PersonalNetworkTemplate(int id) { return personalNetworkDialog(id); }
DialogTemplate VPNSettingsTemplate(int id) { return vpnSettingsDialog(id); }
DialogTemplate WINSSettingsTemplate(int id) { return winsSettingsDialog(id); }

plat::ui::INT_PTR RunNetworkDialog(UINT dialogId, DLGPROC proc, LPARAM param, const SettingsDialogSource& source) {
    // A caller's own template is taken from its module exactly as given, with no registration and
    // no mapping to a language.
    if (source.ownTemplate())
        return plat::ui::dialogBoxParam(source.module, source.templateId, nullptr, proc, param);
    // Has to come before the dialog is opened, since the library's module is searched for the
    // template by id.
    AddNetworkDialogs();
    return plat::ui::dialogBoxParam(qvrResourceModule().instance(), int(LocalDialogId(dialogId)), nullptr, proc, param);
}
