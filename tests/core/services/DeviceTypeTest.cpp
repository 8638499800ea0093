/*
 * Checks how the device is identified: its generation from the registry, an operator's phone from
 * the list of telephony lines, the type text built from such facts, and the dialer from its
 * registry key. Some answers are remembered for the current device, so a test that needs a new
 * answer creates another TempDeviceRoot. The identity must be written before the first query on
 * that device.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/services/DeviceType.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/registry/RegistryKey.h"
#include "tests/support/DeviceFixture.h"

namespace velmora::test {
namespace {

class DeviceTypeTest : public DeviceTest {
protected:
    void setIdentity(std::u16string_view platform, DWORD osMajor, std::u16string_view oem = u"") {
        auto key = plat::RegistryKey::create(plat::Hive::LocalMachine, u"System\\Device");
        ASSERT_TRUE(key);
        key->setString(u"Platform", platform);
        key->setDword(u"OSMajor", osMajor);
        key->setDword(u"OSMinor", 20);
        key->setString(u"OEMInfo", oem);
    }
    void setTelephonyLines(const std::string& names) {
        // Opening the stream replaces the earlier file, and leaving the function closes it, so the
        // next query sees exactly these lines.
        std::ofstream conf(plat::DeviceRoot::systemDir() / "telephony.conf");
        conf << names;
    }
};

TEST_F(DeviceTypeTest, PlatformGenerations) {
    struct Case {
        const char16_t* platform;
        DWORD osMajor;
        DWORD type;
    } cases[] = {
        {u"Palm PC2", 3, kPPC2000},
        {u"PocketPC", 3, kPPC2002},
        {u"PocketPC", 4, kPPC2003},
        {u"PocketPC", 5, kPPC2003},
    };
    for (const auto& c : cases) {
        // Selects the fixture's device again before the temporary one takes over, so each case
        // begins from the same state.
        plat::DeviceRoot::use(device.path());
        TempDeviceRoot fresh;  // a device of its own for each case
        setIdentity(c.platform, c.osMajor);
        EXPECT_EQ(QVRGetPPCType(), c.type) << c.osMajor;
    }
}

TEST_F(DeviceTypeTest, KnownGenerationIsKeptUnknownIsAskedAgain) {
    setIdentity(u"Smartphone", 4);
    EXPECT_EQ(QVRGetPPCType(), kPPCUnknown);
    setIdentity(u"PocketPC", 4);
    EXPECT_EQ(QVRGetPPCType(), kPPC2003);
    // The unknown answer for Smartphone was not kept, so PocketPC with version 4 could still give
    // 2003. That answer is kept, and this change of identity has no effect.
    setIdentity(u"Palm PC2", 3);
    EXPECT_EQ(QVRGetPPCType(), kPPC2003);
}

TEST_F(DeviceTypeTest, OperatorPhoneIsRecognisedByItsCellularLine) {
    setTelephonyLines("[line]\nname=Infrared Port\n");
    EXPECT_FALSE(isNOrbitaSP());
    // Unlike an unknown generation, a negative answer is kept here, which is why the next check
    // needs a new device.
    setTelephonyLines("[line]\nname=Cellular Line\n");
    EXPECT_FALSE(isNOrbitaSP());  // remembered

    TempDeviceRoot phone;
    // The cellular line is the second entry, so a search that stopped at the first would miss it.
    setTelephonyLines("[line]\nname=Infrared Port\n[line]\nname=Cellular Line\n");
    EXPECT_TRUE(isNOrbitaSP());
    WCHAR text[32];
    GetPDATypeString(text, 32);
    EXPECT_EQ(std::u16string(text), u"smartphone");
}

TEST_F(DeviceTypeTest, PdaTypeStringIsPrefixAndOemInformation) {
    setIdentity(u"PocketPC", 3, u"Brakton Tavo 2");
    WCHAR text[64];
    GetPDATypeString(text, 64);
    EXPECT_EQ(std::u16string(text), u"2002Brakton Tavo 2");
    // The buffer is filled with x so that a missing terminator would show. Four characters leave
    // room for three of the text: 2002... becomes 200 and a NUL.
    WCHAR small[4] = {u'x', u'x', u'x', u'x'};
    GetPDATypeString(small, 4);
    EXPECT_EQ(std::u16string(small, 4), std::u16string(u"200\0", 4));

    TempDeviceRoot other;
    // Prefix, 60 letters and terminator would need 3 + 60 + 1 = 64 characters and just fit. The
    // expected 40 letters are therefore a limit on the OEM text, not an effect of the buffer size.
    setIdentity(u"Palm PC2", 3, std::u16string(60, u'o'));
    GetPDATypeString(text, 64);
    EXPECT_EQ(std::u16string(text), u"PPC" + std::u16string(40, u'o'));
}

TEST_F(DeviceTypeTest, DialerIsInstalledWhenItsFolderIsRegistered) {
    EXPECT_FALSE(IsDialerInstalled());
    auto key = plat::RegistryKey::create(plat::Hive::LocalMachine, u"SOFTWARE\\Apps\\Brakton Tavo Phone");
    ASSERT_TRUE(key);
    // The key alone is not enough; the InstlDir value must exist too.
    EXPECT_FALSE(IsDialerInstalled());
    key->setString(u"InstlDir", u"\\Program Files\\Tavo");
    EXPECT_TRUE(IsDialerInstalled());
}

}  // namespace
}  // namespace velmora::test
