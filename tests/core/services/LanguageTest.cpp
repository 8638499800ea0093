/*
 * Checks which language is in force and how a resource id is moved to that language's copy. The
 * mapping test works on a small table filled here, so it depends on no registry value. The
 * CurrentLanguageTest cases write the installer's LanguageID and the system's LCID and then ask
 * for the language, once after a child process has made the change. The last cases go through the
 * library's own table.
 */
#include <gtest/gtest.h>

#include "core/services/Language.h"
#include "core/services/Resources.h"
#include "platform/registry/RegistryKey.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DeviceFixture.h"

namespace velmora::test {
namespace {

// Primary language ids, the low ten bits of a locale id: 0x0409 & 0x3FF is 0x09, English.
constexpr DWORD kEnglish = 0x09, kGerman = 0x07, kItalian = 0x10, kSpanish = 0x0A, kFrench = 0x0C, kDutch = 0x13;

// English dialogs 1130-1146 and strings 1-95 with German and Italian copies;
// the French strings lack 83 and there is no French dialog 1131.
void fillPartlyTranslated(ResourceTable& t) {
    // The thousands of a dialog id tell the language here: 1 English, 2 German, 3 Italian, 5
    // French. Dialog 131 is thus 1131, 2131 and 3131, with no 5131.
    for (UINT n = 130; n <= 146; ++n) {
        t.addDialog(1000 + n);
        t.addDialog(2000 + n);
        t.addDialog(3000 + n);
        if (n != 131)
            t.addDialog(5000 + n);
    }
    // This dialog has no copies, so its id must come back unchanged whatever the language.
    t.addDialog(101);
    // Strings start one thousand lower than dialogs: English has no offset, German adds 1000,
    // Italian 2000 and French 4000.
    for (UINT n = 1; n <= 95; ++n) {
        t.addString(n, u"en");
        t.addString(1000 + n, u"de");
        t.addString(2000 + n, u"it");
        if (n != 83)
            t.addString(4000 + n, u"fr");
    }
    t.addString(3047, u"");  // an empty Spanish copy counts as missing
}

TEST(LanguageMapping, DialogAndStringIdsFollowTheLanguage) {
    ResourceTable t;
    fillPartlyTranslated(t);
    struct Case {
        DWORD language;
        UINT id;
        UINT dialog;
    } dialogs[] = {
        {kGerman, 1131, 2131},  {kEnglish, 1131, 1131}, {kItalian, 1146, 3146}, {kGerman, 3131, 2131},
        {kEnglish, 2131, 1131}, {kFrench, 1131, 1131},  {kFrench, 1132, 5132},  {kSpanish, 1131, 1131},
        {kDutch, 1131, 1131},   {kGerman, 101, 101},    {kFrench, 101, 101},    {kGerman, 999, 999},
        {kGerman, 6000, 6000},  {kGerman, 1999, 1999},
    };
    // An id that already belongs to another language is mapped too: German turns 3131 into 2131,
    // and English turns 2131 back into 1131. French 1131 stays English for want of a copy, and ids
    // the table does not know, such as 999 or 6000, pass through.
    for (const auto& c : dialogs) {
        EXPECT_EQ(LocalDialogIdIn(t, c.language, c.id), c.dialog) << c.language << " " << c.id;
    }
    struct StringCase {
        DWORD language;
        UINT type;
        UINT id;
        UINT mapped;
    } strings[] = {
        {kGerman, 6, 47, 1047},  {kEnglish, 6, 47, 47}, {kFrench, 6, 83, 83}, {kFrench, 6, 82, 4082},
        {kSpanish, 6, 47, 47},   {kDutch, 6, 47, 47},   {kGerman, 5, 47, 47}, {kGerman, 6, 2047, 1047},
        {kItalian, 6, 56, 2056}, {kGerman, 6, 96, 96},
    };
    // The type decides whether the string table applies: German 47 becomes 1047 with type 6 but
    // stays 47 with type 5. As with dialogs, an id from another language is brought over, so
    // German 2047 gives 1047, while 96 lies past the last string and stays.
    for (const auto& c : strings) {
        EXPECT_EQ(LocalStringIdIn(t, c.language, c.type, c.id), c.mapped) << c.language << " " << c.id;
    }
}

class CurrentLanguageTest : public DeviceTest {
protected:
    void setInstallerLanguage(DWORD id) {
        auto key = plat::RegistryKey::create(plat::Hive::CurrentUser, u"Software\\Velmora\\Installer");
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(key);
        key->setDword(u"LanguageID", id);
    }
    void setSystemLocale(DWORD lcid) {
        auto key = plat::RegistryKey::create(plat::Hive::LocalMachine, u"System\\Device");
        ASSERT_TRUE(key);
        key->setDword(u"LCID", lcid);
    }
};

TEST_F(CurrentLanguageTest, InstallerLanguageOverridesTheSystemLocale) {
    setSystemLocale(0x0409);
    EXPECT_EQ(CurrentPrimaryLanguage(), kEnglish);
    // LanguageID uses numbers of its own, not Windows language ids: 2 gives German (0x07) and 5
    // gives French (0x0C).
    setInstallerLanguage(2);
    EXPECT_EQ(CurrentPrimaryLanguage(), kGerman);
    setInstallerLanguage(5);
    EXPECT_EQ(CurrentPrimaryLanguage(), kFrench);
    setInstallerLanguage(9);  // not a language of the suite: the system's stays
    EXPECT_EQ(CurrentPrimaryLanguage(), kEnglish);
}

// Another program (the installer, a device tool) storing a language.
VELMORA_CHILD(InstallItalian) {
    auto key = plat::RegistryKey::create(plat::Hive::CurrentUser, u"Software\\Velmora\\Installer");
    // The exit code carries the outcome to the parent test: 0 only if the key was opened and
    // setDword reported success, which is also 0.
    return key && key->setDword(u"LanguageID", 3) == 0 ? 0 : 1;
}

VELMORA_CHILD(DropInstallerLanguageOnASpanishSystem) {
    // open, unlike create, fails on a missing key, so the child reports an error if the parent
    // stored no installer language beforehand.
    auto installer = plat::RegistryKey::open(plat::Hive::CurrentUser, u"Software\\Velmora\\Installer");
    auto device = plat::RegistryKey::create(plat::Hive::LocalMachine, u"System\\Device");
    bool ok =
        installer && installer->deleteValue(u"LanguageID") == 0 && device && device->setDword(u"LCID", 0x040A) == 0;
    return ok ? 0 : 1;
}

// The language is asked on every string load and kept between changes: a
// change that another process stores (the installer, a device tool) is in
// force at the next load.
TEST_F(CurrentLanguageTest, ALanguageAnotherProcessStoresIsInForceAtOnce) {
    setSystemLocale(0x0409);
    setInstallerLanguage(2);
    EXPECT_EQ(CurrentPrimaryLanguage(), kGerman);
    // The second call asks again with nothing changed, the case in which a kept language can be
    // used.
    EXPECT_EQ(CurrentPrimaryLanguage(), kGerman);
    auto inAnotherProcess = [](std::string_view entry) {
        // The child has ended before the next line of the test runs, so its change is complete
        // when the language is asked again.
        ChildExit end = runChild(entry);
        ASSERT_TRUE(end.exitedWith(0)) << end;
    };
    inAnotherProcess("InstallItalian");
    EXPECT_EQ(CurrentPrimaryLanguage(), kItalian);
    inAnotherProcess("DropInstallerLanguageOnASpanishSystem");
    // With LanguageID gone the system locale decides: 0x040A has the primary language 0x0A.
    EXPECT_EQ(CurrentPrimaryLanguage(), kSpanish);
}

TEST_F(CurrentLanguageTest, DutchSystemWithoutInstallerLanguageKeepsIds) {
    setSystemLocale(0x0413);
    EXPECT_EQ(CurrentPrimaryLanguage(), kDutch);
    // Neither id has a Dutch copy, so the English ones are returned.
    EXPECT_EQ(LocalStringId(6, 56), 56u);
    EXPECT_EQ(LocalDialogId(1131), 1131u);
}

TEST_F(CurrentLanguageTest, TheLibrarysTableIsTheSourceOfTruth) {
    setInstallerLanguage(2);
    EXPECT_EQ(LocalStringId(6, 56), 1056u);  // the library carries the German copy
    // The table is shared by the whole process. The German text is saved here and put back on the
    // last line; otherwise later tests would find the replacement.
    std::u16string german = qvrResources().string(1056);
    qvrResources().removeString(1056);
    EXPECT_EQ(LocalStringId(6, 56), 56u);  // a missing copy falls back to English
    EXPECT_EQ(LoadLocalString(56), u"Out of memory");
    qvrResources().addString(1056, u"Nicht genug Speicher");
    EXPECT_EQ(LocalStringId(6, 56), 1056u);
    EXPECT_EQ(LoadLocalString(56), u"Nicht genug Speicher");
    qvrResources().addString(1056, german);
}

}  // namespace
}  // namespace velmora::test
