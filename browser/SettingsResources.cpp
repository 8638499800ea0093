/*
 * Builds the Settings sheet's dialog templates, its Edit menu bar and its strings in memory and
 * registers them with a ResourceModule. Each row of kLanguages supplies the texts of one language
 * and the offset that is added to the base ids. AddSettingsResources walks the rows and passes
 * each one to the page and menu builders, then hands the same base ids to
 * AddBrowserLanguageCopies. EditMenu is also open to other callers, which give it their own id and
 * texts.
 */
#include "browser/SettingsResources.h"

#include "browser/BrowserLanguageCopies.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Menu.h"
#include "platform/ui/UpDownControl.h"
#include "platform/ui/WindowStyles.h"

namespace qvrweb {

namespace {

using plat::ui::DialogItemTemplate;
using plat::ui::DialogTemplate;
using plat::ui::MenuItemTemplate;
using plat::ui::MenuTemplate;

// The rows of kLanguages are filled by position. A field added or moved here must change place in
// each row too, and since nearly all fields have the same type, the compiler won't report two
// swapped texts.
struct SettingsTexts {
    // Goes onto the dialog, string and menu bar ids, but not onto control or command ids: with
    // 10000 the Custom page 3076 becomes 13076.
    UINT offset;
    const char16_t* homePageAddress;
    const char16_t* custom;
    const char16_t* homePage;
    const char16_t* useCurrentPage;
    const char16_t* userName;
    const char16_t* password;
    const char16_t* rememberPassword;
    const char16_t* advanced;
    const char16_t* historySize;
    const char16_t* clearHistory;
    const char16_t* cacheSize;
    const char16_t* clearCache;
    const char16_t* alwaysEncrypt;
    const char16_t* clearSession;
    const char16_t* edit;
    const char16_t* undo;
    const char16_t* cut;
    const char16_t* copy;
    const char16_t* paste;
    const char16_t* selectAll;
};

// clang-format off
const SettingsTexts kLanguages[] = {
    {0, u"http://mobil.velmora.net/de/", u"Anpassen", u"Startseite:", u"Aktuelle Seite",
     u"Benutzername:", u"Kennwort:", u"Kennwort speichern", u"Erweitert", u"Verlauf (KB):", u"Verlauf l\u00f6schen",
     u"Cache (KB):", u"Cache leeren", u"Immer verschl\u00fcsseln", u"Sitzung beenden", u"Bearbeiten",
     u"R\u00fcckg\u00e4ngig", u"Ausschneiden", u"Kopieren", u"Einf\u00fcgen", u"Alles markieren"},
    {10000, u"http://mobile.velmora.net/en/", u"Custom", u"Home page:", u"Use current page",
     u"User name:", u"Password:", u"Remember password", u"Advanced", u"History size (KB):", u"Clear history",
     u"Cache size (KB):", u"Clear cache", u"Always encrypt", u"Clear Session", u"Edit", u"Undo", u"Cut", u"Copy",
     u"Paste", u"Select All"},
};
// clang-format on

constexpr DWORD kEditStyle = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

// Labels share the id -1, the usual one for static text that no code addresses.
DialogItemTemplate label(const char16_t* text, short x, short y, short cx) {
    return {WC_STATIC, -1, text, x, y, cx, 10, 0};
}

DialogTemplate customPage(const SettingsTexts& texts) {
    DialogTemplate page{static_cast<int>(IDD_SETTINGS_CUSTOM + texts.offset), texts.custom, WS_POPUP, 0, 0, 0, 0, {}};
    // The order of the items is also the tab order of the page, so a new control belongs where the
    // user should reach it.
    page.items = {
        label(texts.homePage, 6, 6, 140),
        {WC_EDIT, IDC_HOME_PAGE, u"", 6, 18, 140, 12, kEditStyle},
        {WC_BUTTON, IDC_USE_CURRENT_PAGE, texts.useCurrentPage, 76, 34, 70, 14, WS_TABSTOP | BS_PUSHBUTTON},
        label(texts.userName, 6, 56, 140),
        {WC_EDIT, IDC_USER_NAME, u"", 6, 68, 140, 12, kEditStyle},
        label(texts.password, 6, 86, 140),
        {WC_EDIT, IDC_PASSWORD, u"", 6, 98, 140, 12, kEditStyle | ES_PASSWORD},
        {WC_BUTTON, IDC_REMEMBER_PASSWORD, texts.rememberPassword, 6, 116, 140, 12, WS_TABSTOP | BS_AUTOCHECKBOX},
    };
    return page;
}

// UDS_AUTOBUDDY ties a spin control to the window created just before it, so each spin item must
// directly follow its edit field in the list. UDS_SETBUDDYINT then writes the number into that
// field, and UDS_NOTHOUSANDS keeps separators out of it. IDC_CLEAR_HISTORY has the same number,
// 1011, as the Custom page's IDC_USE_CURRENT_PAGE; that works because the two sit in different
// dialogs.
DialogTemplate advancedPage(const SettingsTexts& texts) {
    constexpr DWORD kSpinStyle =
        plat::ui::UDS_SETBUDDYINT | plat::ui::UDS_AUTOBUDDY | plat::ui::UDS_ALIGNRIGHT | plat::ui::UDS_NOTHOUSANDS;
    DialogTemplate page{
        static_cast<int>(IDD_SETTINGS_ADVANCED + texts.offset), texts.advanced, WS_POPUP, 0, 0, 0, 0, {}};
    page.items = {
        label(texts.historySize, 6, 6, 140),
        {WC_EDIT, IDC_HISTORY_SIZE, u"", 6, 18, 50, 12, kEditStyle | ES_NUMBER},
        {plat::ui::UPDOWN_CLASS, IDC_HISTORY_SPIN, u"", 56, 18, 10, 12, kSpinStyle},
        {WC_BUTTON, IDC_CLEAR_HISTORY, texts.clearHistory, 76, 17, 70, 14, WS_TABSTOP | BS_PUSHBUTTON},
        label(texts.cacheSize, 6, 38, 140),
        {WC_EDIT, IDC_CACHE_SIZE, u"", 6, 50, 50, 12, kEditStyle | ES_NUMBER},
        {plat::ui::UPDOWN_CLASS, IDC_CACHE_SPIN, u"", 56, 50, 10, 12, kSpinStyle},
        {WC_BUTTON, IDC_CLEAR_CACHE, texts.clearCache, 76, 49, 70, 14, WS_TABSTOP | BS_PUSHBUTTON},
        {WC_BUTTON, IDC_ALWAYS_ENCRYPT, texts.alwaysEncrypt, 6, 72, 140, 12, WS_TABSTOP | BS_AUTOCHECKBOX},
        {WC_BUTTON, IDC_CLEAR_SESSION, texts.clearSession, 6, 90, 70, 14, WS_TABSTOP | BS_PUSHBUTTON},
    };
    return page;
}

// The popup's own item id stays the base id in each language; only the id under which the menu is
// registered carries the offset.
MenuTemplate sheetMenuBar(const SettingsTexts& texts) {
    return MenuTemplate{
        {EditMenu(IDR_SHEET_MENU_BAR, {texts.edit, texts.undo, texts.cut, texts.copy, texts.paste, texts.selectAll})}};
}

}  // namespace

// The command ids are the same whatever the language of the texts, so RunSheetEditCommand needs no
// language mapping.
MenuItemTemplate EditMenu(UINT id, const EditMenuTexts& texts) {
    MenuItemTemplate edit{texts.edit, id, plat::ui::MF_POPUP, {}};
    edit.popup = {
        {texts.undo, IDM_EDIT_UNDO, 0, {}},
        {texts.cut, IDM_EDIT_CUT, 0, {}},
        {texts.copy, IDM_EDIT_COPY, 0, {}},
        {texts.paste, IDM_EDIT_PASTE, 0, {}},
        {texts.selectAll, IDM_EDIT_SELECT_ALL, 0, {}},
    };
    return edit;
}

void AddSettingsResources(plat::ui::ResourceModule& module) {
    for (const SettingsTexts& texts : kLanguages) {
        // The home page address becomes string 9289 for offset 0 and 19289 for offset 10000.
        module.addStrings({
            {IDS_HOME_PAGE + texts.offset, texts.homePageAddress},
            {IDS_EDIT_MENU + texts.offset, texts.edit},
        });
        module.addDialog(customPage(texts));
        module.addDialog(advancedPage(texts));
        module.addMenu(IDR_SHEET_MENU_BAR + texts.offset, sheetMenuBar(texts));
    }
    // These are the base ids that the loop registers, grouped as strings, dialogs and menus. A
    // resource added to the loop has to be listed here as well to be passed on.
    AddBrowserLanguageCopies(module, {IDS_HOME_PAGE, IDS_EDIT_MENU}, {IDD_SETTINGS_CUSTOM, IDD_SETTINGS_ADVANCED},
                             {IDR_SHEET_MENU_BAR});
}

}  // namespace qvrweb
