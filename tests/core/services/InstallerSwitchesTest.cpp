/*
 * Checks the installer switches against values stored under the current user's
 * Software\Velmora\Installer key. The tests put values there through the registry layer, or
 * through SetUserLevel, and read them back through the getter functions, so the two sides meet
 * only in that key. The cases turn on how a getter treats a missing key, a value of another type
 * and a value that is too long.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/services/InstallerSwitches.h"
#include "platform/registry/RegistryKey.h"
#include "tests/support/DeviceFixture.h"

namespace velmora::test {
namespace {

class InstallerSwitchesTest : public DeviceTest {
protected:
    plat::RegistryKey installer() {
        auto key = plat::RegistryKey::create(plat::Hive::CurrentUser, u"Software\\Velmora\\Installer");
        EXPECT_TRUE(key);
        return *key;
    }
};

TEST_F(InstallerSwitchesTest, MissingKeyReadsAsOff) {
    // 77 is a marker: a GetLanguageID that fails must leave the caller's variable as it was.
    DWORD language = 77;
    EXPECT_FALSE(GetLanguageID(&language));
    EXPECT_EQ(language, 77u);
    EXPECT_FALSE(IsBraktonBuild());
    EXPECT_FALSE(IsCorpBuild());
    EXPECT_EQ(GetUserLevel(), 0u);
    EXPECT_FALSE(GetInstallDir());
}

TEST_F(InstallerSwitchesTest, SwitchesAreReadWhateverTheirType) {
    auto key = installer();
    key.setDword(u"BraktonBuild", 1);
    key.setDword(u"CorpBuild", 0);
    key.setDword(u"LanguageID", 4);
    // The bytes 02 00 are the low half of a little-endian number, so the level reads as 2 only if
    // the two absent bytes count as zero.
    const uint8_t two[2] = {2, 0};
    key.set(u"UserLevel", plat::kRegBinary, two, sizeof two);
    key.setString(u"InstallDir", u"\\Program Files\\Velmora\\");

    DWORD language = 0;
    EXPECT_TRUE(GetLanguageID(&language));
    EXPECT_EQ(language, 4u);
    EXPECT_TRUE(IsBraktonBuild());
    EXPECT_FALSE(IsCorpBuild());
    EXPECT_EQ(GetUserLevel(), 2u);
    EXPECT_EQ(GetInstallDir().value_or(u""), u"\\Program Files\\Velmora\\");

    // A value longer than 4 bytes is not read.
    const uint8_t eight[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    // The first byte is 1, so a reader that cut the value down to four bytes would answer true
    // here.
    key.set(u"CorpBuild", plat::kRegBinary, eight, sizeof eight);
    EXPECT_FALSE(IsCorpBuild());
    // A short text is taken as its bytes: "1" is 0x31 00 00 00.
    key.setString(u"CorpBuild", u"1");
    EXPECT_TRUE(IsCorpBuild());
}

TEST_F(InstallerSwitchesTest, InstallDirLongerThan500BytesIsNotRead) {
    // 260 characters take 520 bytes and are refused; 249 take 498, or 500 with a closing zero, and
    // must still be read.
    installer().setString(u"InstallDir", std::u16string(260, u'x'));
    EXPECT_FALSE(GetInstallDir());
    installer().setString(u"InstallDir", std::u16string(249, u'x'));
    EXPECT_TRUE(GetInstallDir());
}

TEST_F(InstallerSwitchesTest, SetUserLevelCreatesTheKey) {
    EXPECT_TRUE(SetUserLevel(3));
    EXPECT_EQ(GetUserLevel(), 3u);
    auto key = plat::RegistryKey::open(plat::Hive::CurrentUser, u"Software\\Velmora\\Installer");
    ASSERT_TRUE(key);
    plat::RegValue value;
    // query answers 0 on success. The type is checked as well because the getter accepts other
    // types and would not notice a level stored differently.
    ASSERT_EQ(key->query(u"UserLevel", &value), 0);
    EXPECT_EQ(value.type, static_cast<DWORD>(plat::kRegDword));
}

}  // namespace
}  // namespace velmora::test
