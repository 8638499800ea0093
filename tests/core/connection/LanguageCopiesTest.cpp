// Every dialog of QVR_DLL that has language copies, and a sample of its
// messages, opened in each of the five languages: the copy of the language
// opens, and no English text is left in a translated copy. A German dialog is
// saved as a PNG screenshot (build/.../screenshots/) for a look by eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/connection/dialogs/ConnectionDialogTemplates.h"
#include "core/connection/dialogs/NetworkDialogIds.h"
#include "core/connection/dialogs/NetworkDialogTemplates.h"
#include "core/connection/dialogs/NetworkSettingsExports.h"
#include "core/services/Language.h"
#include "core/services/QvrResourceModule.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"
#include "tests/core/connection/ConnectionFixture.h"
#include "tests/support/ResourceTexts.h"
#include "tests/support/Screenshots.h"

using namespace velmora::test;

namespace {

struct Language {
    DWORD languageId;
    const char* name;
    const char16_t* simPinCaption;  // dialog 1139
    const char16_t* outOfMemory;    // string 56
};

constexpr Language kLanguages[] = {
    {1, "English", u"Sim Card PIN", u"Out of memory"},
    {2, "German", u"PIN der SIM-Karte", u"Nicht genügend Speicher"},
    {3, "Italian", u"PIN della SIM", u"Memoria insufficiente"},
    {4, "Spanish", u"PIN de la tarjeta SIM", u"Memoria insuficiente"},
    {5, "French", u"Code PIN de la carte SIM", u"Mémoire insuffisante"},
};

// Every English dialog of the library except the VPN settings (101), which
// stays English.
constexpr UINT kDialogs[] = {1130, 1131, 1132, 1133, 1134, 1135, 1136, 1137, 1138,
                             1139, 1140, 1141, 1142, 1143, 1144, 1145, 1146};

// A sample of the messages: dialling states, link and detection errors, a
// format, the edit menu, the PIN and address rules.
constexpr UINT kMessages[] = {3, 21, 22, 42, 43, 48, 53, 56, 57, 60, 62, 67, 75, 81, 83, 85, 86, 92};

// Texts that read the same in every language.
const std::set<std::u16string> kSameEverywhere = {u"",     u"OK",    u"PIN:", u"PUK",     u"PUK:",
                                                  u"APN:", u"HSCSD", u".",    u"Velmora", u"QVRConnection"};

void setLanguage(DWORD languageId) {
    auto key = plat::RegistryKey::create(plat::Hive::CurrentUser, u"Software\\Velmora\\Installer");
    ASSERT_TRUE(key);
    key->setDword(u"LanguageID", languageId);
}

// The caption and the control texts of the current language's copy of a dialog.
std::vector<std::u16string> openedTexts(UINT englishId, UINT* openedId) {
    AddConnectionDialogs();
    AddNetworkDialogs();
    *openedId = LocalDialogId(englishId);
    return velmora::test::dialogTexts(qvrResourceModule().instance(), *openedId);
}

}  // namespace

// The dialogs open here without the automation: only their texts are read.
class LanguageCopies : public DeviceTest {};

TEST_F(LanguageCopies, EveryDialogAndMessageOpensInItsLanguage) {
    setLanguage(1);
    std::vector<std::vector<std::u16string>> english;
    for (UINT id : kDialogs) {
        UINT opened = 0;
        english.push_back(openedTexts(id, &opened));
        ASSERT_FALSE(english.back().empty()) << id;
    }
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        setLanguage(language.languageId);
        for (size_t d = 0; d < std::size(kDialogs); ++d) {
            UINT id = kDialogs[d];
            SCOPED_TRACE(id);
            UINT opened = 0;
            std::vector<std::u16string> texts = openedTexts(id, &opened);
            EXPECT_EQ(opened, language.languageId * 1000 + id % 1000);
            ASSERT_EQ(texts.size(), english[d].size());
            if (language.languageId == 1)
                continue;
            for (size_t i = 0; i < texts.size(); ++i) {
                if (kSameEverywhere.count(english[d][i]))
                    continue;
                EXPECT_NE(texts[i], english[d][i]) << "English left: " << plat::wideToUtf8(texts[i]);
                EXPECT_FALSE(texts[i].empty());
            }
        }
        UINT simPin = 0;
        EXPECT_EQ(openedTexts(1139, &simPin).front(), language.simPinCaption);
        for (UINT n : kMessages) {
            SCOPED_TRACE(n);
            std::u16string englishText = qvrResources().string(n);
            ASSERT_FALSE(englishText.empty());
            EXPECT_EQ(LocalStringId(kStringResourceType, n), (language.languageId - 1) * 1000 + n);
            std::u16string text = LoadLocalString(n);
            if (language.languageId == 1)
                EXPECT_EQ(text, englishText);
            else
                EXPECT_NE(text, englishText);
        }
        // Formats keep their conversions.
        EXPECT_NE(LoadLocalString(53).find(u"%08lx"), std::u16string::npos);
        std::u16string roaming = LoadLocalString(67);
        size_t first = roaming.find(u"%s");
        ASSERT_NE(first, std::u16string::npos);
        EXPECT_NE(roaming.find(u"%s", first + 2), std::u16string::npos);
        EXPECT_EQ(LoadLocalString(56), language.outOfMemory);
    }
    // The VPN settings dialog stays English in every language.
    setLanguage(2);
    EXPECT_EQ(LocalDialogId(IDD_VPN_SETTINGS), UINT(IDD_VPN_SETTINGS));
}

class GermanDialogs : public ConnectionTest {};

TEST_F(GermanDialogs, SecuritySettingsAndPersonalNetworkScreenshots) {
    setLanguage(2);
    writeSelection(kCableConnType, 1);
    std::string security = screenshotPath("security_settings_german.png");
    expectScript("expect-dialog #2144\nassert-caption Sicherheit\nclick 1064\nclick 1000\nscreenshot " + security +
                 "\nclick 2\n");
    EXPECT_EQ(DoDialog(2), IDCANCEL);
    EXPECT_GT(std::filesystem::file_size(security), 0u);

    // The label of the phone number follows the dialog's language.
    std::string personal = screenshotPath("personal_network_settings_german.png");
    expectScript("expect-dialog #2146\nassert-text 1063 Telefon:\nscreenshot " + personal + "\nclick 2\n");
    EXPECT_EQ(DoDialog(0), IDCANCEL);
}
