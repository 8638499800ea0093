// chooser's strings, dialogs, menu bar and messages in each of the five
// languages: every resource has its language's copy, laid out as the English
// one, the copy is used, and no English text is left in a translated copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "assistant/ChooserLanguageCopies.h"
#include "assistant/ChooserResources.h"
#include "assistant/ChooserViewResources.h"
#include "assistant/ErrorText.h"
#include "assistant/ResourceLanguage.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/ResourceTexts.h"

namespace velmora::test {
namespace {

// The two sample texts pin down which language was loaded. The other checks merely prove that a
// text differs from the English one, which a copy in the wrong language would pass as well.
struct Language {
    // Also the key to the resource ids. Dialogs sit at languageId * 1000 + id % 1000, strings at
    // (languageId - 1) * 1000 + id, and the menu bar at its base id + 11 * (languageId - 1).
    DWORD languageId;
    const char* name;
    const char16_t* exitCommand;      // the menu bar's Exit
    const char16_t* connectedStatus;  // ErrorText(5006)
};

// English must keep the id 1: the tests use that number to recognise the reference language and
// skip the "differs from English" checks for it.
constexpr Language kLanguages[] = {
    {1, "English", u"Exit", u"QVR-Connection established."},
    {2, "German", u"Beenden", u"Die QVR-Verbindung ist hergestellt."},
    {3, "Italian", u"Esci", u"Connessione QVR stabilita."},
    {4, "Spanish", u"Salir", u"Conexión QVR establecida."},
    {5, "French", u"Quitter", u"Connexion QVR établie."},
};

// Every dialog of chooser that has language copies.
constexpr UINT kDialogs[] = {kPersonalNetworkDialogId,
                             kSelectConnectionDialogId,
                             kInitialisationDialogId,
                             kWINSConfigurationDialogId,
                             kSecurityDialogId,
                             kAssistantForm,
                             kMailForm,
                             kAboutBox,
                             kHelpBox};

// Statuses and dialling states whose texts chooser shows.
constexpr DWORD kStatuses[] = {0, 14, 0x2000, 4002, 4005, 5002, 5003, 5006, 5010, 5012, 5013, 5014, 5024, 5027};

// Names, abbreviations and punctuation: the same in every language.
const std::set<std::u16string> kSameEverywhere = {u"",
                                                  u"OK",
                                                  u"PIN:",
                                                  u"PUK",
                                                  u"APN:",
                                                  u"HSCSD",
                                                  u".",
                                                  u"Velmora",
                                                  u"QVRConnection",
                                                  u"Velmora Wireless Internet",
                                                  u"WWW",
                                                  u"SIM",
                                                  u"SMTP:",
                                                  u"POP/IMAP:",
                                                  u"Explorer",
                                                  u"PPC Bluetooth",
                                                  u"RQ27 Modem",
                                                  u"Compaq Wireless Pack",
                                                  u"TDK bluePAQ",
                                                  u"Toshiba Bluetooth"};
// Words that a language shares with English.
const std::set<std::pair<DWORD, std::u16string>> kSameInLanguage = {{2, u"E-Mail"}, {2, u"Version"},   {3, u"Via"},
                                                                    {4, u"Cable"},  {5, u"Assistant"}, {5, u"Version"}};

// Shared words are looked up together with the language, so an exception for one language does not
// hide a leftover in another: "Version" may stay in German and French but is reported in Italian
// and Spanish.
bool mayStayEnglish(DWORD languageId, const std::u16string& english) {
    return kSameEverywhere.count(english) || kSameInLanguage.count({languageId, english});
}

// The setting lasts until the next call, so a test that needs English after a loop over the
// languages has to set 1 again. As the ASSERT is in a helper, its failure ends the helper and not
// the test.
void setLanguage(DWORD languageId) {
    auto key = plat::RegistryKey::create(plat::Hive::CurrentUser, u"Software\\Velmora\\Installer");
    ASSERT_TRUE(key);
    key->setDword(u"LanguageID", languageId);
}

// The caption and every control text of a dialog as its template holds them
// (the forms are child windows; the screen tests look at them shown).
std::vector<std::u16string> dialogTexts(UINT id) {
    std::vector<std::u16string> texts;
    // Reads the template by its exact id, without mapping it to the current language. An unknown
    // id gives an empty vector, which the caller can tell from an existing dialog because that
    // yields at least its caption.
    const plat::ui::DialogTemplate* dialog = chooserResources().dialog(id);
    if (!dialog)
        return texts;
    // The caption is pushed even if the template has none, and so are missing control texts below.
    // Positions therefore agree between two copies: index 0 is the caption, index i the control i
    // - 1.
    texts.push_back(dialog->caption ? dialog->caption : u"");
    for (const plat::ui::DialogItemTemplate& item : dialog->items)
        texts.push_back(item.text ? item.text : u"");
    return texts;
}

using velmora::test::menuTexts;

class ChooserLanguageCopies : public DeviceTest {};

// Collects the English texts first as a reference. Then, for each language, it switches the
// registry setting, asks chooser for the local ids and compares the texts found there position by
// position.
TEST_F(ChooserLanguageCopies, DialogsMenuAndMessagesAreInTheUsersLanguage) {
    std::vector<std::vector<std::u16string>> englishDialogs;
    for (UINT id : kDialogs)
        englishDialogs.push_back(dialogTexts(id));
    std::vector<std::u16string> englishMenu;
    menuTexts(chooserResources().menu(kMenuBarId)->items, &englishMenu);
    std::vector<std::u16string> englishStatus;
    // Needed for the status texts, because ErrorText follows the current language. The dialogs and
    // the menu above are fetched by their English ids and do not depend on it.
    setLanguage(1);
    for (DWORD status : kStatuses)
        englishStatus.push_back(ErrorText(status, 5));

    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        setLanguage(language.languageId);
        for (size_t d = 0; d < std::size(kDialogs); ++d) {
            SCOPED_TRACE(kDialogs[d]);
            UINT id = LocalDialogResourceId(kDialogs[d]);
            // For example, the English dialog 1175 becomes 5 * 1000 + 175 = 5175 in French, and in
            // English the formula gives 1175 itself back.
            EXPECT_EQ(id, language.languageId * 1000 + kDialogs[d] % 1000);
            std::vector<std::u16string> texts = dialogTexts(id);
            // Asserted rather than expected, because the loop below uses one index for both
            // vectors.
            ASSERT_EQ(texts.size(), englishDialogs[d].size());
            ASSERT_FALSE(texts.empty());
            for (size_t i = 0; language.languageId != 1 && i < texts.size(); ++i) {
                if (!mayStayEnglish(language.languageId, englishDialogs[d][i]))
                    EXPECT_NE(texts[i], englishDialogs[d][i]) << "English left: " << plat::wideToUtf8(texts[i]);
            }
        }
        UINT menuId = LocalResourceId(kMenuResource, kMenuBarId);
        // The menu bars lie 11 ids apart: German is at the base id + 11, French at the base id +
        // 44.
        EXPECT_EQ(menuId, kMenuBarId + 11 * (language.languageId - 1));
        std::vector<std::u16string> menu;
        menuTexts(chooserResources().menu(menuId)->items, &menu);
        ASSERT_EQ(menu.size(), englishMenu.size());
        // No exceptions here, unlike for the dialogs: a menu text that a language shares with
        // English would fail, even if it is in kSameInLanguage.
        for (size_t i = 0; language.languageId != 1 && i < menu.size(); ++i)
            EXPECT_NE(menu[i], englishMenu[i]) << "English left: " << plat::wideToUtf8(menu[i]);
        // Relies on Exit being the last text that menuTexts collects, so a command added after it
        // in the menu breaks this check.
        EXPECT_EQ(menu.back(), language.exitCommand);

        for (size_t s = 0; s < std::size(kStatuses); ++s) {
            SCOPED_TRACE(kStatuses[s]);
            // Uses the same number 5 as the reference call, so a text that prints its number
            // cannot differ for that reason.
            std::u16string text = ErrorText(kStatuses[s], 5);
            ASSERT_FALSE(text.empty());
            if (language.languageId == 1)
                EXPECT_EQ(text, englishStatus[s]);
            else
                EXPECT_NE(text, englishStatus[s]);
        }
        EXPECT_EQ(ErrorText(5006, 0), language.connectedStatus);
        EXPECT_NE(ErrorText(4004, 1234).find(u"1234"), std::u16string::npos);  // the format keeps its number
        // The unknown-error text is never mapped; the VPN settings stay English.
        EXPECT_EQ(ErrorText(5026, 0), u"An unknown error occured. ErrorCode = 5026");
        EXPECT_EQ(LocalDialogResourceId(kVPNSettingsDialogId), kVPNSettingsDialogId);
    }
    // The initialisation window's base id is its German copy.
    setLanguage(1);
    // The German text comes back although the language is English, because the id is used directly
    // and not passed through LocalDialogResourceId. The trailing space belongs to the text.
    EXPECT_EQ(dialogTexts(kInitialisationBaseDialogId).back(), u"Velmora wird initialisiert ");
}

// Every English string and dialog of chooser has a copy in each language at
// the language's ids; a dialog's copy keeps the English layout and has its
// own text wherever the English one is a word of that language.
TEST_F(ChooserLanguageCopies, EveryStringAndDialogHasACopyInEachLanguage) {
    const plat::ui::ResourceModule& module = chooserResources();
    // English dialogs take the ids 1000 to 1999; from 2000 on come the copies of language 2.
    constexpr UINT kLastEnglishDialog = 1999;
    std::vector<UINT> englishDialogs;
    // Scans the ids instead of relying on the table. A dialog added to chooser but forgotten in
    // kDialogs then fails the comparison below, rather than silently escaping the copy checks.
    for (UINT id = 1000; id <= kLastEnglishDialog; ++id) {
        if (module.hasDialog(id))
            englishDialogs.push_back(id);
    }
    std::vector<UINT> listed(std::begin(kDialogs), std::end(kDialogs));
    // The scan yields ascending ids, so the table is sorted to make its own order irrelevant.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(englishDialogs, listed) << "every dialog of chooser is in the table";
    for (const Language& language : kLanguages) {
        if (language.languageId == 1)
            continue;
        SCOPED_TRACE(language.name);
        // Strings are offset by one language less than dialogs, as English strings start below
        // 1000. In German, string 20 has its copy at 1020, while dialog 1175 has its copy at 2175.
        const UINT stringBase = (language.languageId - 1) * 1000;
        for (UINT id = 1; id < 1000; ++id) {
            std::optional<std::u16string> english = module.string(id);
            // The string ids have gaps, which are skipped. The unknown-error text is left out
            // because ErrorText shows it in English whatever the language.
            if (!english || id == kStringUnknownError)
                continue;
            std::optional<std::u16string> copy = module.string(stringBase + id);
            if (!copy) {
                // Records the failure and goes on, so that one run lists all the strings without a
                // copy.
                ADD_FAILURE() << "string " << id << " has no copy: " << plat::wideToUtf8(*english);
                continue;
            }
            if (!mayStayEnglish(language.languageId, *english))
                EXPECT_NE(*copy, *english) << "string " << id << " left in English";
        }
        for (UINT id : kDialogs) {
            const plat::ui::DialogTemplate* english = module.dialog(id);
            ASSERT_NE(english, nullptr) << id;
            const plat::ui::DialogTemplate* copy = module.dialog(language.languageId * 1000 + id % 1000);
            if (!copy) {
                // Gathers the texts that still need translating, so that the failure message can
                // serve as a work list for the dialog. The loop then moves on to the next dialog
                // instead of ending the test.
                std::string missing;
                for (const auto& item : english->items) {
                    if (!mayStayEnglish(language.languageId, item.text ? item.text : u""))
                        missing += " \"" + plat::wideToUtf8(item.text) + "\"";
                }
                ADD_FAILURE() << "dialog " << id << " has no copy; its texts:" << missing;
                continue;
            }
            ASSERT_EQ(copy->items.size(), english->items.size()) << id;
            // Compares position, size and style as one tuple. A translation has to fit the space
            // of the English dialog, because its copy may not be made larger.
            EXPECT_EQ(std::tie(copy->x, copy->y, copy->cx, copy->cy, copy->style),
                      std::tie(english->x, english->y, english->cx, english->cy, english->style))
                << id;
            for (size_t i = 0; i < english->items.size(); ++i) {
                const auto& a = english->items[i];
                const auto& b = copy->items[i];
                // Controls are compared in template order, including their ids. Code that
                // addresses a control by its id then works on each copy alike, but reordering
                // controls in one language fails here.
                EXPECT_EQ(std::tie(b.id, b.x, b.y, b.cx, b.cy, b.style), std::tie(a.id, a.x, a.y, a.cx, a.cy, a.style))
                    << "dialog " << id << " control " << i;
            }
        }
    }
}

// The messages and captions that chooser shows without a string resource
// are in each language too.
TEST_F(ChooserLanguageCopies, TextsWithoutAResourceAreInEachLanguage) {
    // ChooserText is given the English text itself and not an id, so a wording here has to match
    // the one it knows down to line breaks and spaces.
    const char16_t* const texts[] = {
        u"Roaming is currently disabled. Please contact your admin.",
        u"The connection database holds no GPRS phone model for this device, so no connection can be set up. Please "
        u"import a current Velmora Configuration Database.",
        u"Corporate Database is missing.\r\nPlease store the velmora_db.dat database, given by your administrator, in "
        u"\"My Documents\" folder of your PDA.",
        u"Corporate Database does not exist, to make an update.",
        u"The QVR Browser is not included with the Corporate Edition",
        u"Failed to load the application !",
        u"Connected",
        u"Connect",
        u"Assistant",
        u"Beam",
        u"Email",
        u"Velmora Help",
    };
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        setLanguage(language.languageId);
        for (const char16_t* english : texts) {
            const std::u16string text = ChooserText(english);
            // Stricter than the checks above: a shared word must come back unchanged and is not
            // just allowed to. French "Assistant" is such a case, while the other three
            // translations of it must differ.
            if (language.languageId == 1 || mayStayEnglish(language.languageId, english))
                EXPECT_EQ(text, english);
            else
                EXPECT_NE(text, english) << "English left: " << plat::wideToUtf8(english);
        }
    }
}

}  // namespace
}  // namespace velmora::test
