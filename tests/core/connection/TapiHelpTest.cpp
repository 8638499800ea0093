/*
 * Tests the helpers between the connection code and telephony: finding a line by name, reading
 * TAPI structures of varying length, keeping dial locations and modem commands in the registry,
 * and building the configuration a modem is dialled with. The fixture saves a fixed set of
 * telephony lines before each test. Tests then write the registry values a helper depends on, call
 * it, and examine the returned block or the registry afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/connection/link/SimCheck.h"
#include "core/connection/tapi/DeviceConfig.h"
#include "core/connection/tapi/TapiHelp.h"
#include "core/connection/tapi/TapiModems.h"
#include "core/services/DeviceType.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/SecretValue.h"
#include "platform/telephony/TelephonyConfig.h"
#include "tests/core/database/RecordBuilders.h"
#include "tests/support/DeviceFixture.h"

using namespace TapiHelp;
using plat::Hive;
using plat::RegistryKey;

class TapiHelpTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        // Both resets clear state kept outside the fixture, which would otherwise carry over from
        // a test run earlier in the process.
        ResetPhoneLinkState();
        Modems::resetPnPCache();
        plat::TelephonyConfig config;
        config.lines.push_back({u"Voice line", u"Voice", u"", 0});
        config.lines.push_back({u"Hayes Compatible on COM1:", u"HayesCompat", u"COM1:", 1});
        config.lines.push_back({u"Generic IrDA modem", u"GenericInfraredModem", u"COM2:", 1});
        config.lines.push_back({std::u16string(120, u'L'), u"Long", u"COM4:", 0});
        ASSERT_EQ(config.save(), 0u);
    }
    // Writes the platform name and major version that GetDeviceConfigEx goes by. Version 3 puts
    // the modem command into the dial modifier, version 4 keeps it as the long init string.
    void setPlatform(const char16_t* platform, DWORD osMajor) {
        auto key = RegistryKey::create(Hive::LocalMachine, u"System\\Device");
        key->setString(u"Platform", platform);
        key->setDword(u"OSMajor", osMajor);
    }
};

TEST_F(TapiHelpTest, BuffersGrowToTheNeededSize) {
    TapiInstance tapi;
    DWORD count = 0;
    ASSERT_EQ(tapi.initialize(&count), 0);
    EXPECT_EQ(count, 4u);
    QVRVarData<LINEDEVCAPS> longCaps;
    ASSERT_EQ(TapiLineGetDevCaps(tapi, 3, longCaps), 0);
    // The name alone takes 240 bytes, as 120 UTF-16 units, so the structure must have grown beyond
    // 236 to hold it without cutting it off.
    EXPECT_GT(longCaps.totalSize(), 236u);
    EXPECT_TRUE(longCaps.fits());
    EXPECT_EQ(varText(longCaps.get(), longCaps->dwLineNameOffset, longCaps->dwLineNameSize).size(), 120u);
    QVRVarData<LINEDEVCAPS> caps;
    ASSERT_EQ(TapiLineGetDevCaps(tapi, 1, caps), 0);
    EXPECT_TRUE(caps.fits());
    EXPECT_EQ(varText(caps.get(), caps->dwLineNameOffset, caps->dwLineNameSize), u"Hayes Compatible on COM1:");
    QVRVarData<VARSTRING> config;
    ASSERT_EQ(TapiLineGetDevConfig(1, config, u"comm/datamodem"), 0);
    // The VARSTRING header is 24 bytes and the device configuration follows it, which is why the
    // later tests copy their DEVMINICFG from offset 24.
    EXPECT_EQ(config.totalSize(), 24u + sizeof(plat::tapi::DEVMINICFG));
    EXPECT_NE(varStringGet(config.get()), nullptr);
    QVRVarData<LINETRANSLATECAPS> translate;
    EXPECT_EQ(TapiLineGetTranslateCaps(tapi, translate), 0);
    TapiLine line;
    ASSERT_EQ(line.open(tapi, 1, 1, 0x10, nullptr), 0);
    QVRVarData<VARSTRING> id;
    ASSERT_EQ(TapiLineGetID(line, 0, 0, 1, id, u"comm/datamodem/portname"), 0);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(varStringGet(id.get()))), u"COM1:");
}

// A line is found when the shorter of the two names begins the longer one. "Hayes" is shorter than
// the stored name, and "Generic IrDA modem on COM2: (fast)" is longer than the stored one; both
// match. An empty name would match every line by that rule, so it has to be refused with -1.
TEST_F(TapiHelpTest, FindsLinesByTheShorterName) {
    std::u16string full;
    EXPECT_EQ(QVRFindTapiDeviceID(u"Hayes", &full), 1);
    EXPECT_EQ(full, u"Hayes Compatible on COM1:");
    EXPECT_EQ(QVRFindTapiDeviceID(u"Generic IrDA modem on COM2: (fast)", &full), 2);
    EXPECT_EQ(QVRFindTapiDeviceID(u"Nokia", &full), -1);
    EXPECT_EQ(QVRFindTapiDeviceID(u"", &full), -1);
}

TEST_F(TapiHelpTest, NewDeviceHasItsDialLocations) {
    auto locations = RegistryKey::open(Hive::CurrentUser, u"ControlPanel\\Dial\\Locations");
    ASSERT_TRUE(locations) << "a new device ships with its dialling locations";
    plat::RegValue home;
    ASSERT_EQ(locations->query(u"0", &home), 0);
    EXPECT_EQ(home.type, DWORD(plat::kRegMultiSz));
    // The value is a list of zero-terminated strings; building a string from its start stops at
    // the first zero and yields only the name.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(home.data.data())), u"Home");
    EXPECT_EQ(locations->valueCount(), 2u);
    ASSERT_TRUE(SetDialLocation());
    auto dial = RegistryKey::open(Hive::CurrentUser, u"ControlPanel\\Dial");
    EXPECT_EQ(dial->getDword(u"CurrentLoc"), 2u) << "the first new location takes the next free id";
    EXPECT_EQ(dial->getDword(u"HighLocID"), 3u);
    EXPECT_EQ(locations->valueCount(), 3u);
}

// The new location takes its id from HighLocID, which then moves up by one: 5 leads to a location
// "5" and a HighLocID of 6. The second call finds the location already there, so the counter stays
// at 6 and the key holds two values, not three.
TEST_F(TapiHelpTest, DialLocationIsCreatedOnce) {
    ASSERT_EQ(RegistryKey::deleteKey(Hive::CurrentUser, u"ControlPanel\\Dial"), 0);
    EXPECT_FALSE(SetDialLocation());  // no dialling settings on this device
    auto dial = RegistryKey::create(Hive::CurrentUser, u"ControlPanel\\Dial");
    dial->setDword(u"HighLocID", 5);
    RegistryKey::create(Hive::CurrentUser, u"ControlPanel\\Dial\\Locations")->setMultiString(u"0", {u"Home", u"g"});
    ASSERT_TRUE(SetDialLocation());
    ASSERT_TRUE(SetDialLocation());
    EXPECT_EQ(dial->getDword(u"HighLocID"), 6u);
    EXPECT_EQ(dial->getDword(u"CurrentLoc"), 5u);
    auto locations = RegistryKey::open(Hive::CurrentUser, u"ControlPanel\\Dial\\Locations");
    plat::RegValue value;
    ASSERT_EQ(locations->query(u"5", &value), 0);
    EXPECT_EQ(value.type, DWORD(plat::kRegMultiSz));
    // 32 bytes are 16 UTF-16 units, including the zero after each string and the one that ends the
    // list.
    EXPECT_EQ(value.data.size(), 32u);
    EXPECT_EQ(locations->valueCount(), 2u);
}

TEST_F(TapiHelpTest, ModemListNamesTypes) {
    auto ext = RegistryKey::create(Hive::LocalMachine, u"ExtModems\\GenericInfraredModem");
    ext->setString(u"FriendlyName", u"Infrared port modem");
    ext->setString(u"Port", u"COM2:");
    Modems modems;
    // The name comes from FriendlyName in the registry, not from the telephony line of the same
    // provider, which is called "Generic IrDA modem". An unknown type gives an empty name, not an
    // error.
    EXPECT_EQ(modems.getName(FourCC("ircm")), u"Infrared port modem");
    EXPECT_EQ(modems.getName(FourCC("zzzz")), u"");
    EXPECT_TRUE(modems.isValid(FourCC("u8EZ")));  // the TAPI modem line of provider HayesCompat
    EXPECT_FALSE(modems.isValid(FourCC("tosb")));
    EXPECT_FALSE(modems.isValid(FourCC("zzzz")));
    // Lines without the modem bit are not modems.
    for (const std::u16string& name : modems.displayNames())
        EXPECT_NE(name, u"Voice line");
    EXPECT_EQ(Modems::idToTypeName(FourCC("rq27")), u"ModemEmu");
}

// setUniModem first removes old PIN commands, whether plain or protected and in either letter
// case, then stores the new one under the first free number. Here "1" is no PIN command and stays,
// "2" and "4" are removed, and "2" is used again. The caller keeps the returned name, since
// unsetUniModem needs it to remove the command.
TEST_F(TapiHelpTest, UnimodemCommandsReplaceOldPinCommandsAndStayProtected) {
    auto init = RegistryKey::create(Hive::LocalMachine, u"Drivers\\Unimodem\\Init");
    init->setString(u"1", u"ATE0<cr>");
    init->setString(u"2", u"at+cpin=\"1111\"<cr>");
    plat::writeSecretString(*init, u"4", u"AT+CPIN=\"2222\"<cr>");
    std::u16string used;
    setUniModem(u"at+cpin=\"4321\"<cr>", &used);
    EXPECT_EQ(used, u"2");
    plat::RegValue raw;
    // 2 is the system's "file not found" code, so the protected command under "4" is gone.
    EXPECT_EQ(init->query(u"4", &raw), 2);
    ASSERT_EQ(init->query(u"2", &raw), 0);
    // The binary type shows that the PIN is not stored as readable text; readSecretString is
    // needed to get it back.
    EXPECT_EQ(raw.type, DWORD(plat::kRegBinary));
    EXPECT_EQ(plat::readSecretString(*init, u"2"), u"at+cpin=\"4321\"<cr>");
    unsetUniModem(used);
    EXPECT_EQ(init->query(u"2", &raw), 2);
    EXPECT_EQ(init->getString(u"1"), u"ATE0<cr>");

    for (const char16_t* name : {u"1", u"2", u"3", u"4", u"5"})
        init->setString(name, u"ATX3<cr>");
    // All five names now hold commands that are not PIN commands, so there is no free place and
    // nothing is overwritten. `used` is emptied, which also clears the "2" left from before.
    setUniModem(u"AT&C1<cr>", &used);
    EXPECT_EQ(used, u"");
}

// The PIN ends up inside a quoted argument of a modem command. A quote in it would end that
// argument early, and text after the closing quote could add a second command, so such input gives
// an empty string and not a shortened PIN.
TEST_F(TapiHelpTest, PinFragmentsHoldOnlyDigits) {
    EXPECT_EQ(PinFragment(u"1234"), u"+cpin=\"1234\"");
    EXPECT_EQ(PinFragment(u"12\"4"), u"");
    EXPECT_EQ(PinFromFragment(u"+cpin=\"1234\""), u"1234");
    EXPECT_EQ(PinFromFragment(u"AT+CPIN=\"87654321\""), u"87654321");
    EXPECT_EQ(PinFromFragment(u"+cpin=\"12\";+cgmm"), u"");
    EXPECT_EQ(PinFromFragment(u""), u"");
    EXPECT_EQ(StripQuotes(u"\"web\""), u"web");
}

// The protocol decides which command is built: 1 takes the phone's gsmInit, 3 makes a context
// command from the provider's access point name. Surrounding blanks and the leading "at" are
// removed, so "  at+cbst=7,0,1 " becomes "+cbst=7,0,1".
TEST_F(TapiHelpTest, DeviceConfigurationCarriesTheInitialisation) {
    using velmora::test::makePhone;
    PHONE phone = makePhone(7, u"VT-100");
    plat::copyToField(phone.gsmInit, std::size(phone.gsmInit), u"  at+cbst=7,0,1 ");
    ISP isp = velmora::test::makeIsp(2001, u"Testnet");
    plat::copyToField(isp.apn, std::size(isp.apn), u"web.example");
    CONN_TYPE cable{};
    cable.deviceCode = FourCC("u8EZ");

    // Pocket PC 2002: the command becomes the dial modifier.
    setPlatform(u"PocketPC", 3);
    QVRVarData<VARSTRING> config;
    std::u16string full;
    ASSERT_TRUE(GetDeviceConfigEx(u"Hayes", &isp, &phone, 1, &cable, config, &full, FALSE, nullptr));
    EXPECT_EQ(full, u"Hayes Compatible on COM1:");
    plat::tapi::DEVMINICFG cfg;
    std::memcpy(&cfg, reinterpret_cast<uint8_t*>(config.get()) + 24, sizeof cfg);
    EXPECT_EQ(std::u16string(cfg.szDialModifier), u"+cbst=7,0,1");
    EXPECT_EQ(cfg.dwBaudRate, 19200u);
    EXPECT_EQ(cfg.wVersion, 0x20);

    // GPRS with a PIN: blind dialling, the context command, the PIN kept protected.
    QVRVarData<VARSTRING> gprs;
    ASSERT_TRUE(GetDeviceConfigEx(u"Hayes", &isp, &phone, 3, &cable, gprs, &full, FALSE, u"1234"));
    std::memcpy(&cfg, reinterpret_cast<uint8_t*>(gprs.get()) + 24, sizeof cfg);
    EXPECT_EQ(std::u16string(cfg.szDialModifier), u"+cgdcont=1,\"IP\",\"web.example\"");
    // Looks at the second byte of wModemOptions in memory; on a little-endian machine that is the
    // high byte, so 2 here is 0x0200 in the field.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&cfg.wModemOptions)[1], 2);
    EXPECT_EQ(cfg.dwBaudRate, 57600u);
    // The PIN command is not part of the dial modifier and has to be fetched separately.
    std::u16string pinCommand;
    getSimPinString(pinCommand);
    EXPECT_EQ(pinCommand, u"+cpin=\"1234\"");
    // A PIN with anything but digits fails the whole call; it is not dropped silently.
    EXPECT_FALSE(GetDeviceConfigEx(u"Hayes", &isp, &phone, 3, &cable, gprs, &full, FALSE, u"12;4"));

    EXPECT_FALSE(GetDeviceConfigEx(u"Hayes", &isp, nullptr, 1, &cable, config, &full, FALSE, nullptr));
    EXPECT_FALSE(GetDeviceConfigEx(u"Hayes", &isp, &phone, 4, &cable, config, &full, FALSE, nullptr));
    EXPECT_FALSE(GetDeviceConfigEx(u"Nokia", &isp, &phone, 1, &cable, config, &full, FALSE, nullptr));
}

// The same phone and provider as for Pocket PC 2002, but with major version 4. The command is no
// longer in the returned block: the dial modifier stays empty, fwOptions is 1, and the text has to
// be collected with getLongInitString.
TEST_F(TapiHelpTest, PocketPc2003KeepsTheCommandAsLongInitString) {
    PHONE phone = velmora::test::makePhone(7, u"VT-100");
    plat::copyToField(phone.gsmInit, std::size(phone.gsmInit), u"at+cbst=7,0,1");
    ISP isp = velmora::test::makeIsp(2001, u"Testnet");
    CONN_TYPE cable{};
    cable.deviceCode = FourCC("u8EZ");
    setPlatform(u"PocketPC", 4);
    QVRVarData<VARSTRING> config;
    std::u16string full;
    plat::tapi::DEVMINICFG cfg;
    ASSERT_TRUE(GetDeviceConfigEx(u"Hayes", &isp, &phone, 1, &cable, config, &full, FALSE, nullptr));
    std::u16string longInit;
    getLongInitString(longInit);
    EXPECT_EQ(longInit, u"+cbst=7,0,1");
    std::memcpy(&cfg, reinterpret_cast<uint8_t*>(config.get()) + 24, sizeof cfg);
    EXPECT_EQ(cfg.fwOptions, 1);
    EXPECT_EQ(cfg.szDialModifier[0], 0);
    EXPECT_EQ(cfg.wVersion, 0x20);
}
