// chooser's dialogs, menu bar and a sample of its messages in each of the
// five languages: the language's copy is used, and no English text is left
// in a translated copy.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "assistant/ChooserResources.h"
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

struct Language {
    DWORD languageId;
    const char* name;
    const char16_t* exitCommand;      // the menu bar's Exit
    const char16_t* connectedStatus;  // ErrorText(5006)
};

constexpr Language kLanguages[] = {
    {1, "English", u"Exit", u"QVR-Connection established."},
    {2, "German", u"Beenden", u"Die QVR-Verbindung ist hergestellt."},
    {3, "Italian", u"Esci", u"Connessione QVR stabilita."},
    {4, "Spanish", u"Salir", u"Conexión QVR establecida."},
    {5, "French", u"Quitter", u"Connexion QVR établie."},
};

constexpr UINT kDialogs[] = {kPersonalNetworkDialogId, kSelectConnectionDialogId, kInitialisationDialogId,
                             kWINSConfigurationDialogId, kSecurityDialogId};

// Statuses and dialling states whose texts chooser shows.
constexpr DWORD kStatuses[] = {0, 14, 0x2000, 4002, 4005, 5002, 5003, 5006, 5010, 5012, 5013, 5014, 5024, 5027};

const std::set<std::u16string> kSameEverywhere = {
    u"", u"OK", u"PIN:", u"PUK", u"APN:", u"HSCSD", u".", u"Velmora", u"QVRConnection", u"Velmora Wireless Internet"};

void setLanguage(DWORD languageId) {
    auto key = plat::RegistryKey::create(plat::Hive::CurrentUser, u"Software\\Velmora\\Installer");
    ASSERT_TRUE(key);
    key->setDword(u"LanguageID", languageId);
}

std::vector<std::u16string> dialogTexts(UINT id) {
    return velmora::test::dialogTexts(chooserResources().instance(), id);
}

using velmora::test::menuTexts;

class ChooserLanguageCopies : public DeviceTest {};

TEST_F(ChooserLanguageCopies, DialogsMenuAndMessagesAreInTheUsersLanguage) {
    std::vector<std::vector<std::u16string>> englishDialogs;
    for (UINT id : kDialogs)
        englishDialogs.push_back(dialogTexts(id));
    std::vector<std::u16string> englishMenu;
    menuTexts(chooserResources().menu(kMenuBarId)->items, &englishMenu);
    std::vector<std::u16string> englishStatus;
    setLanguage(1);
    for (DWORD status : kStatuses)
        englishStatus.push_back(ErrorText(status, 5));

    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        setLanguage(language.languageId);
        for (size_t d = 0; d < std::size(kDialogs); ++d) {
            SCOPED_TRACE(kDialogs[d]);
            UINT id = LocalDialogResourceId(kDialogs[d]);
            EXPECT_EQ(id, language.languageId * 1000 + kDialogs[d] % 1000);
            std::vector<std::u16string> texts = dialogTexts(id);
            ASSERT_EQ(texts.size(), englishDialogs[d].size());
            ASSERT_FALSE(texts.empty());
            for (size_t i = 0; language.languageId != 1 && i < texts.size(); ++i) {
                if (!kSameEverywhere.count(englishDialogs[d][i]))
                    EXPECT_NE(texts[i], englishDialogs[d][i]) << "English left: " << plat::wideToUtf8(texts[i]);
            }
        }
        UINT menuId = LocalResourceId(kMenuResource, kMenuBarId);
        EXPECT_EQ(menuId, kMenuBarId + 11 * (language.languageId - 1));
        std::vector<std::u16string> menu;
        menuTexts(chooserResources().menu(menuId)->items, &menu);
        ASSERT_EQ(menu.size(), englishMenu.size());
        for (size_t i = 0; language.languageId != 1 && i < menu.size(); ++i)
            EXPECT_NE(menu[i], englishMenu[i]) << "English left: " << plat::wideToUtf8(menu[i]);
        EXPECT_EQ(menu.back(), language.exitCommand);

        for (size_t s = 0; s < std::size(kStatuses); ++s) {
            SCOPED_TRACE(kStatuses[s]);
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
    EXPECT_EQ(dialogTexts(kInitialisationBaseDialogId).back(), u"Velmora wird initialisiert ");
}

}  // namespace
}  // namespace velmora::test
