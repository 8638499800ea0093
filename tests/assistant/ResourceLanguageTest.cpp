#include <gtest/gtest.h>

#include <optional>

#include "assistant/ChooserResources.h"
#include "assistant/ResourceLanguage.h"
#include "platform/registry/RegistryKey.h"
#include "platform/ui/Dialog.h"
#include "tests/support/DeviceFixture.h"

using namespace velmora::test;
using plat::Hive;
using plat::RegistryKey;

namespace {

// Resources holding copies of string 47, menu 911 and dialog 1134 in every
// language but Italian, and an empty Spanish string 47.
plat::ui::ResourceModule& languageCopies() {
    static plat::ui::ResourceModule* module = [] {
        auto* made = new plat::ui::ResourceModule(u"language-copies");
        made->addStrings({{47, u"en"}, {1047, u"de"}, {3047, u""}, {4047, u"fr"}});
        for (UINT menu : {911u, 922u, 944u, 955u})
            made->addMenu(menu, {});
        for (int dialog : {1134, 2134, 4134, 5134}) {
            plat::ui::DialogTemplate copy;
            copy.id = dialog;
            made->addDialog(copy);
        }
        return made;
    }();
    return *module;
}

class ResourceLanguageTest : public DeviceTest {
protected:
    void setDevice(DWORD lcid) { RegistryKey::create(Hive::LocalMachine, u"System\\Device")->setDword(u"LCID", lcid); }
    void setInstalled(std::optional<DWORD> language) {
        auto key = RegistryKey::create(Hive::CurrentUser, u"Software\\Velmora\\Installer");
        if (language)
            key->setDword(u"LanguageID", *language);
        else
            key->deleteValue(u"LanguageID");
    }
};

}  // namespace

TEST_F(ResourceLanguageTest, InstallerValueOrDeviceLanguageChoosesTheCopies) {
    struct Case {
        std::optional<DWORD> installed;
        DWORD deviceLcid;
        UINT string;  // for 47
        UINT menu;    // for 911
        UINT dialog;  // for 1134
    };
    const Case cases[] = {
        {1, 0x0407, 47, 911, 1134},
        {2, 0x0409, 1047, 922, 2134},
        {3, 0x0409, 47, 911, 1134},  // no Italian copies
        {4, 0x0409, 47, 944, 4134},  // the Spanish string is empty
        {5, 0x0409, 4047, 955, 5134},
        {7, 0x0407, 47, 911, 1134},  // a stored language outside the five
        {std::nullopt, 0x0409, 47, 911, 1134},
        {std::nullopt, 0x0407, 1047, 922, 2134},
        {std::nullopt, 0x040C, 4047, 955, 5134},
        {std::nullopt, 0x0C07, 1047, 922, 1134},  // Austrian German: German texts, given dialog
        {std::nullopt, 0x0413, 47, 911, 1134},    // Dutch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "LanguageID " << (c.installed ? int(*c.installed) : -1) << " lcid 0x"
                                        << std::hex << c.deviceLcid);
        setInstalled(c.installed);
        setDevice(c.deviceLcid);
        ResourceLanguage language = CurrentResourceLanguage();
        EXPECT_EQ(LocalResourceIdIn(languageCopies(), language, kStringResource, 47), c.string);
        EXPECT_EQ(LocalResourceIdIn(languageCopies(), language, kMenuResource, 911), c.menu);
        EXPECT_EQ(LocalDialogResourceIdIn(languageCopies(), language, 1134), c.dialog);
    }
}

TEST_F(ResourceLanguageTest, IdsOutsideTheSchemeStayAsGiven) {
    setInstalled(2);
    ResourceLanguage german = CurrentResourceLanguage();
    const plat::ui::ResourceModule& resources = languageCopies();
    // An already mapped id maps again to the current language.
    EXPECT_EQ(LocalResourceIdIn(resources, german, kStringResource, 4047), 1047u);
    EXPECT_EQ(LocalDialogResourceIdIn(resources, german, 5134), 2134u);
    EXPECT_EQ(LocalResourceIdIn(resources, german, kMenuResource, 955), 922u);
    // Only the five menu bars map; other types keep the id.
    EXPECT_EQ(LocalResourceIdIn(resources, german, kMenuResource, 47), 47u);
    EXPECT_EQ(LocalResourceIdIn(resources, german, kDialogResource, 1134), 1134u);
    EXPECT_EQ(LocalResourceIdIn(resources, german, 2, 1047), 1047u);
    // Dialogs below 1000 and above 5999 are never mapped.
    EXPECT_EQ(LocalDialogResourceIdIn(resources, german, 134), 134u);
    EXPECT_EQ(LocalDialogResourceIdIn(resources, german, 6134), 6134u);
}

TEST_F(ResourceLanguageTest, ChoosersOwnResourcesFallBackToTheGivenIds) {
    // English: the copies exist.
    setDevice(0x0409);
    EXPECT_EQ(LocalDialogResourceId(kInitialisationBaseDialogId), kInitialisationDialogId);
    EXPECT_EQ(LocalDialogResourceId(kSecurityDialogId), kSecurityDialogId);
    EXPECT_EQ(LocalDialogResourceId(kVPNSettingsDialogId), kVPNSettingsDialogId);
    EXPECT_EQ(LocalResourceId(kMenuResource, kMenuBarId), kMenuBarId);
    EXPECT_EQ(LoadChooserString(kStringBadAddress), u"DNS Values should be in the range of 1-255");
    // A language outside the five gets the initialisation window it asked for.
    setDevice(0x0413);
    EXPECT_EQ(LocalDialogResourceId(kInitialisationBaseDialogId), kInitialisationBaseDialogId);
    EXPECT_TRUE(chooserResources().hasDialog(kInitialisationBaseDialogId));
    // Italian: chooser carries its copies.
    setInstalled(3);
    EXPECT_EQ(LocalDialogResourceId(kSecurityDialogId), 3000 + kSecurityDialogId % 1000);
    EXPECT_EQ(LocalResourceId(kMenuResource, kMenuBarId), 933u);
    EXPECT_EQ(LoadChooserString(kStringBadAddress), u"I valori DNS devono essere compresi tra 1 e 255");
    // The VPN settings have no copies in any language.
    EXPECT_EQ(LocalDialogResourceId(kVPNSettingsDialogId), kVPNSettingsDialogId);
}
