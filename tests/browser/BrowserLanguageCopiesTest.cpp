// QVRWeb's dialogs, sheet pages, menus and a sample of its messages in each
// of the five languages: the language's copy is used, and no English text is
// left in a translated copy; a missing translation falls back to English.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "browser/BrowserLanguageCopies.h"
#include "browser/BrowserModule.h"
#include "browser/BrowserResourceIds.h"
#include "browser/BrowserStrings.h"
#include "browser/ImportProgressWindow.h"
#include "browser/SettingsResources.h"
#include "engine/browser/LocalizedResourceId.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"
#include "platform/ui/Automation.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Painting.h"
#include "platform/ui/UiScript.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowMessages.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/ResourceTexts.h"
#include "tests/support/Screenshots.h"

namespace qvrweb {
namespace {

// English resources lie 10000 above the base id, while the base id itself holds the German ones.
// Base ids therefore have to stay below 10000.
constexpr UINT kEnglishOffset = 10000;

// One language with the texts expected for it. The offset is added to a base id to get the id of
// the language's copy, so a dialog with base id 100 is 25100 in French.
struct Language {
    DWORD languageId;  // the installer's LanguageID
    const char* name;
    UINT offset;
    const char16_t* exitCommand;   // the Go menu's Exit
    const char16_t* findCaption;   // caption of the Find dialog
    const char16_t* findFinished;  // IDS_FIND_FINISHED
    const char16_t* startPage;     // IDS_START_PAGE
};

// Sorted by LanguageID, but the offsets do not follow that order: Italian (3) has 30000, Spanish
// (4) has 20000 and French (5) has 25000. They have to be looked up, not calculated.
constexpr Language kLanguages[] = {
    {1, "English", 10000, u"Exit", u"Find in page", u"Finished searching the document.",
     u"http://mobile.velmora.net/en/start/"},
    {2, "German", 0, u"Beenden", u"Auf der Seite suchen", u"Das Dokument wurde durchsucht.",
     u"http://mobil.velmora.net/de/start/"},
    {3, "Italian", 30000, u"Esci", u"Trova nella pagina", u"La ricerca nel documento è terminata.",
     u"http://mobile.velmora.net/it/start/"},
    {4, "Spanish", 20000, u"Salir", u"Buscar en la página", u"Se ha terminado de buscar en el documento.",
     u"http://mobile.velmora.net/es/start/"},
    {5, "French", 25000, u"Quitter", u"Rechercher dans la page", u"La recherche dans le document est terminée.",
     u"http://mobile.velmora.net/fr/start/"},
};

// Every dialog and sheet page of QVRWeb that has language copies.
constexpr UINT kDialogs[] = {IDD_FIND,
                             IDD_PAGE_INFO,
                             IDD_ABOUT,
                             IDD_URL_PAGE,
                             IDD_BOOKMARK,
                             IDD_OFFLINE_REQUEST,
                             IDD_BOOKMARKS_PAGE,
                             IDD_DROVIXS_PAGE,
                             IDD_SETTINGS_CUSTOM,
                             IDD_SETTINGS_ADVANCED,
                             IDD_IMPORT_PROGRESS};
// The main menu bar must stay first, because the search for the Exit command uses kMenus[0].
constexpr UINT kMenus[] = {IDR_MAIN_MENU_BAR, IDR_BOOKMARK_MENU, IDR_SHEET_MENU_BAR};

// Messages, states, tool tips and column titles.
constexpr UINT kStrings[] = {IDS_FIND_FINISHED,        IDS_CONNECT_UNKNOWN,  IDS_CONNECT_BAD_APN,
                             IDS_WORKING_OFFLINE,      IDS_RAS_CONNECTED,    IDS_PHASE_PREPARING,
                             IDS_NOTHING_TO_BEAM,      IDS_BOOKMARK_BAD_URL, IDS_BOOKMARK_TITLE_COLUMN,
                             IDS_DROVIX_DELETE_FAILED, IDS_PREFS_CONFIRM,    IDM_BACK,
                             IDS_FILE_OPEN_FAILED,     IDS_FILE_NOT_DROVIX,  IDS_EDIT_MENU,
                             IDS_START_PAGE,           IDS_HOME_PAGE,        IDS_SYSTEM_OUT_OF_MEMORY};

// Texts that read the same in every language.
const std::set<std::u16string> kSameEverywhere = {u"",
                                                  u"OK",
                                                  u"URL",
                                                  u"URL:",
                                                  u"Drovixs",
                                                  u"QVRWeb",
                                                  u"Options...",
                                                  u"Password:",
                                                  u"Online / Offline",
                                                  u"Assistant\nAssistant",
                                                  u"Error",
                                                  u"File"};

// The language is looked up again whenever an id is mapped, so a test can switch it between two
// lookups. A failed ASSERT leaves only this helper, and the calling test goes on.
void setLanguage(DWORD languageId) {
    auto key = plat::RegistryKey::create(plat::Hive::CurrentUser, u"Software\\Velmora\\Installer");
    ASSERT_TRUE(key);
    key->setDword(u"LanguageID", languageId);
}

HINSTANCE instance() { return browserModule().instance(); }

std::vector<std::u16string> dialogTexts(UINT id) { return velmora::test::dialogTexts(instance(), id); }

using velmora::test::menuTexts;

// An overload beside the shared menuTexts(), which appends the texts of a list of items. An
// unknown id gives an empty list, and the callers assert against that.
std::vector<std::u16string> menuTexts(UINT id) {
    std::vector<std::u16string> texts;
    if (const plat::ui::MenuTemplate* menu = browserModule().menu(id))
        menuTexts(menu->items, &texts);
    return texts;
}

// Maps the base id to the language set at this moment and then loads that id, so the result
// changes with setLanguage().
std::u16string localString(UINT id) {
    return plat::ui::loadString(instance(), qvr::LocalizedResourceId(instance(), id, qvr::RT_STRING));
}

// Counts occurrences that do not overlap, as each search resumes behind the last match. The part
// must not be empty: an empty one would match at the same place for ever.
size_t count(const std::u16string& text, const std::u16string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

using velmora::test::screenshotPath;

class BrowserLanguageCopies : public velmora::test::DeviceTest {};

TEST_F(BrowserLanguageCopies, DialogsMenusAndMessagesAreInTheUsersLanguage) {
    // The English texts are collected first, by adding the offset directly instead of asking for
    // the user's language. They are the yardstick for every language below, whatever is installed
    // at this point.
    std::vector<std::vector<std::u16string>> englishDialogs;
    for (UINT id : kDialogs)
        englishDialogs.push_back(dialogTexts(id + kEnglishOffset));
    std::vector<std::vector<std::u16string>> englishMenus;
    for (UINT id : kMenus)
        englishMenus.push_back(menuTexts(id + kEnglishOffset));
    std::vector<std::u16string> englishStrings;
    for (UINT id : kStrings)
        englishStrings.push_back(plat::ui::loadString(instance(), id + kEnglishOffset));

    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        setLanguage(language.languageId);
        // English has to equal the yardstick, so the checks for leftover English text are skipped
        // or turned round for it.
        const bool english = language.languageId == 1;
        for (size_t d = 0; d < std::size(kDialogs); ++d) {
            SCOPED_TRACE(kDialogs[d]);
            UINT id = qvr::LocalizedResourceId(instance(), kDialogs[d], qvr::RT_DIALOG);
            // Checked separately from the texts: a fallback to another language's copy would still
            // deliver a filled dialog, but under the wrong id.
            EXPECT_EQ(id, kDialogs[d] + language.offset);
            std::vector<std::u16string> texts = dialogTexts(id);
            ASSERT_FALSE(texts.empty());
            // The texts are compared index by index, so a copy with an item more or less has to
            // stop the test before the loop runs past the end.
            ASSERT_EQ(texts.size(), englishDialogs[d].size());
            for (size_t i = 0; !english && i < texts.size(); ++i) {
                // The exemption looks at the English text, not at the translation, so a new entry
                // in the set excuses that text in all languages at once.
                if (!kSameEverywhere.count(englishDialogs[d][i]))
                    EXPECT_NE(texts[i], englishDialogs[d][i]) << "English left: " << plat::wideToUtf8(texts[i]);
            }
        }
        // The caption is the first of a dialog's texts.
        EXPECT_EQ(dialogTexts(qvr::LocalizedResourceId(instance(), IDD_FIND, qvr::RT_DIALOG)).front(),
                  language.findCaption);

        for (size_t m = 0; m < std::size(kMenus); ++m) {
            SCOPED_TRACE(kMenus[m]);
            UINT id = qvr::LocalizedResourceId(instance(), kMenus[m], qvr::RT_MENU);
            EXPECT_EQ(id, kMenus[m] + language.offset);
            std::vector<std::u16string> texts = menuTexts(id);
            ASSERT_FALSE(texts.empty());
            ASSERT_EQ(texts.size(), englishMenus[m].size());
            for (size_t i = 0; !english && i < texts.size(); ++i) {
                if (!kSameEverywhere.count(englishMenus[m][i]))
                    EXPECT_NE(texts[i], englishMenus[m][i]) << "English left: " << plat::wideToUtf8(texts[i]);
            }
        }
        std::vector<std::u16string> mainMenu = menuTexts(kMenus[0] + language.offset);
        ASSERT_FALSE(mainMenu.empty());
        // The search covers the whole list, so Exit may move within the menu without breaking the
        // test.
        EXPECT_NE(std::find(mainMenu.begin(), mainMenu.end(), language.exitCommand), mainMenu.end());

        for (size_t s = 0; s < std::size(kStrings); ++s) {
            SCOPED_TRACE(kStrings[s]);
            // No exemption applies in this loop. A string that reads the same in English and in
            // some other language must not be added to kStrings.
            std::u16string text = localString(kStrings[s]);
            ASSERT_FALSE(text.empty());
            if (english)
                EXPECT_EQ(text, englishStrings[s]);
            else
                EXPECT_NE(text, englishStrings[s]) << "English left: " << plat::wideToUtf8(text);
        }
        EXPECT_EQ(localString(IDS_FIND_FINISHED), language.findFinished);
        EXPECT_EQ(localString(IDS_START_PAGE), language.startPage);
        // Formats keep their conversions.
        EXPECT_EQ(count(localString(IDS_DROVIX_DELETE_FAILED), u"%08lx"), 1u);
        // A translation that drops or adds a %s would no longer match the arguments given to the
        // formatter, so the number must be the same in all five languages.
        EXPECT_EQ(count(localString(IDS_PREFS_CONFIRM), u"%s"), 3u);
        EXPECT_EQ(count(localString(IDS_FILE_OPEN_FAILED), u"%s"), 2u);
    }
}

// Every English resource of the module has a copy in every language, so no
// user of a language with copies is shown the German base copy instead; every
// string is translated.
TEST_F(BrowserLanguageCopies, EveryEnglishResourceHasACopyInEachLanguage) {
    const plat::ui::ResourceModule& module = browserModule();
    // Walks the whole range of base ids instead of the lists above, so a newly added resource is
    // covered without being named here.
    for (UINT id = 1; id < kEnglishOffset; ++id) {
        for (const Language& language : kLanguages) {
            SCOPED_TRACE(std::string(language.name) + " " + std::to_string(id));
            // The English copy decides what is required. An id without one is passed over, even if
            // another language has a text there.
            if (std::optional<std::u16string> english = module.string(id + kEnglishOffset)) {
                std::optional<std::u16string> copy = module.string(id + language.offset);
                ASSERT_TRUE(copy);
                if (language.offset != kEnglishOffset && !kSameEverywhere.count(*english))
                    EXPECT_NE(*copy, *english) << "English left: " << plat::wideToUtf8(*copy);
            }
            // Dialogs and menus are checked for presence only; the test above compares the texts
            // of those it lists.
            if (module.hasDialog(id + kEnglishOffset))
                EXPECT_TRUE(module.hasDialog(id + language.offset));
            if (module.hasMenu(id + kEnglishOffset))
                EXPECT_TRUE(module.hasMenu(id + language.offset));
        }
    }
}

// A resource with a text that a language's table lacks is copied in English
// under that language's id; copies already present are kept.
TEST_F(BrowserLanguageCopies, AMissingTranslationFallsBackToEnglish) {
    // A module of its own, so that the copies made here do not end up in the browser's real
    // resources.
    plat::ui::ResourceModule module(u"BrowserLanguageFixture");
    // Three situations for strings: 5 can be translated, 6 cannot, and 7 already has a Spanish
    // copy that must survive.
    module.addStrings({{kEnglishOffset + 5, u"Find"},
                       {kEnglishOffset + 6, u"A text no table knows"},
                       {kEnglishOffset + 7, u"Cancel"},
                       {20000 + 7, u"Ya traducido"}});
    plat::ui::DialogTemplate translatable{int(kEnglishOffset + 100), u"Find in page", 0, 0, 0, 150, 70, {}};
    translatable.items = {{WC_BUTTON, IDCANCEL, u"Cancel", 6, 44, 66, 14, 0}};
    // Copied from the translatable dialog and given one more item, so the single unknown text is
    // all that separates the two outcomes.
    plat::ui::DialogTemplate untranslatable = translatable;
    untranslatable.id = int(kEnglishOffset + 101);
    untranslatable.items.push_back({WC_STATIC, -1, u"A text no table knows", 6, 6, 100, 10, 0});
    module.addDialog(translatable).addDialog(untranslatable);
    plat::ui::MenuItemTemplate popup{u"Go", 0, plat::ui::MF_POPUP, {}};
    // The unknown text sits inside the popup, so the decision has to look below the top level. The
    // item with a null text has nothing to translate and must not get in the way.
    popup.popup = {{u"Exit", 1, 0, {}}, {nullptr, 0, 0, {}}, {u"A text no table knows", 2, 0, {}}};
    module.addMenu(kEnglishOffset + 200, plat::ui::MenuTemplate{{popup}});

    // Takes base ids of strings, dialogs and menus, in that order. 8, 102 and 201 have no English
    // resource and must not produce copies.
    AddBrowserLanguageCopies(module, {5, 6, 7, 8}, {100, 101, 102}, {200, 201});

    EXPECT_EQ(module.string(30005), u"Trova");
    EXPECT_EQ(module.string(25005), u"Rechercher");
    EXPECT_EQ(module.string(30006), u"A text no table knows");
    EXPECT_EQ(module.string(20007), u"Ya traducido");
    EXPECT_EQ(module.string(25007), u"Annuler");
    EXPECT_FALSE(module.hasString(30008));  // no English, no copy
    EXPECT_FALSE(module.hasString(5));      // the base id is not touched

    ASSERT_TRUE(module.dialog(30100));
    // All the texts of this dialog are known, so both the caption and the button are translated.
    EXPECT_EQ(std::u16string(module.dialog(30100)->caption), u"Trova nella pagina");
    EXPECT_EQ(std::u16string(module.dialog(30100)->items[0].text), u"Annulla");
    ASSERT_TRUE(module.dialog(30101));
    // Translation is all or nothing for a dialog: "Find in page" and "Cancel" are known and were
    // translated in 30100, yet here they stay English because the third text is unknown. This
    // avoids a window in two languages.
    EXPECT_EQ(std::u16string(module.dialog(30101)->caption), u"Find in page");
    EXPECT_EQ(std::u16string(module.dialog(30101)->items[0].text), u"Cancel");
    EXPECT_FALSE(module.hasDialog(30102));

    ASSERT_TRUE(module.menu(25200));
    // The same holds for menus: Exit has a French text, but one unknown item keeps the whole menu
    // in English.
    EXPECT_EQ(std::u16string(module.menu(25200)->items[0].text), u"Go");
    EXPECT_EQ(std::u16string(module.menu(25200)->items[0].popup[0].text), u"Exit");
    EXPECT_FALSE(module.hasMenu(25201));
}

// A minimal dialog procedure for showing a template without its real behaviour. The control's id
// is in the low 16 bits of wParam, and IDCANCEL is the one command that ends the dialog.
BOOL closingProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && (wParam & 0xFFFF) == IDCANCEL) {
        plat::ui::endDialog(dialog, IDCANCEL);
        return TRUE;
    }
    // TRUE for WM_INITDIALOG leaves setting the first focus to the dialog manager; other messages
    // are reported as not handled.
    return message == WM_INITDIALOG;
}

TEST_F(BrowserLanguageCopies, FrenchOfflineRequestDialogScreenshot) {
    setLanguage(5);
    const UINT id = qvr::LocalizedResourceId(instance(), IDD_OFFLINE_REQUEST, qvr::RT_DIALOG);
    ASSERT_EQ(id, IDD_OFFLINE_REQUEST + 25000u);
    const std::string shot = screenshotPath("qvrweb_offline_request_french.png");
    std::string error;
    // The script waits for the dialog by its number, checks the caption and the text of control
    // 1053, takes the picture and clicks control 2. That is IDCANCEL, on which closingProcedure
    // ends the dialog.
    auto script = plat::ui::UiScript::parse("expect-dialog #" + std::to_string(id) +
                                                "\nassert-caption Requête hors ligne\nassert-text 1053 Demander hors "
                                                "ligne\nscreenshot " +
                                                shot + "\nclick 2\n",
                                            error);
    ASSERT_TRUE(script) << error;
    // Must exist before the dialog is opened, because dialogBoxParam() does not return until the
    // dialog has ended and the script has to act in the meantime.
    plat::ui::Automation automation(std::move(*script));
    plat::ui::dialogBoxParam(instance(), int(id), nullptr, closingProcedure, 0);
    EXPECT_TRUE(automation.succeeded()) << automation.failure();
    EXPECT_GT(std::filesystem::file_size(shot), 0u);
}

// The package import's window: the French copy, on top, the share of the
// records handled in its field and bar (integer division: never 100 while a
// record is left), and gone with the object.
TEST_F(BrowserLanguageCopies, FrenchImportProgressWindowShowsTheShareDone) {
    struct Case {
        size_t done, total;
        const char16_t* text;
        int position;
    };
    // The division drops the remainder: 2 of 3 is 200 / 3, shown as 66. A total of 0 must give 0
    // without a division by zero.
    const Case kCases[] = {{0, 3, u"0 %", 0},      {1, 3, u"33 %", 33}, {2, 3, u"66 %", 66},
                           {99, 100, u"99 %", 99}, {0, 0, u"0 %", 0},   {7, 7, u"100 %", 100}};
    for (const Case& c : kCases) {
        EXPECT_EQ(ImportProgressWindow::percentText(c.done, c.total), c.text);
        EXPECT_EQ(ImportProgressWindow::percent(c.done, c.total), c.position);
    }

    setLanguage(5);
    // Declared outside the block, so that the handle can still be tested after the progress object
    // is gone.
    HWND shown = nullptr;
    {
        ImportProgressWindow progress(instance(), nullptr);
        shown = progress.window();
        ASSERT_TRUE(shown);
        EXPECT_EQ(plat::ui::dialogTemplateId(shown), int(IDD_IMPORT_PROGRESS + 25000));
        EXPECT_TRUE(plat::ui::isWindowVisible(shown));
        EXPECT_EQ(plat::ui::windowText(shown), u"Importation");
        EXPECT_EQ(plat::ui::dlgItemText(shown, IDC_IMPORT_PERCENT), u"0 %");
        // One call has to move both displays, the text field to "66 %" and the bar to position 66.
        progress.show(2, 3);
        EXPECT_EQ(plat::ui::dlgItemText(shown, IDC_IMPORT_PERCENT), u"66 %");
        EXPECT_EQ(plat::ui::sendDlgItemMessage(shown, IDC_IMPORT_BAR, PBM_GETPOS, 0, 0), 66);
        const std::string shot = screenshotPath("qvrweb_import_progress_french.png");
        ASSERT_TRUE(plat::ui::saveScreenshot(shot));
        EXPECT_GT(std::filesystem::file_size(shot), 0u);
    }
    // The end of the block destroyed the object, and the window must have been closed by that
    // alone.
    EXPECT_FALSE(plat::ui::isWindow(shown));
}

}  // namespace
}  // namespace qvrweb
