/*
 * Tests the stored connection settings by calling the read and write functions and looking at the
 * same registry values directly through RegistryKey handles. Within a test the registry carries
 * state from one step to the next, so the order of steps matters: checks of an absent key come
 * before the first call of a helper that creates it. Values planted by hand stand for old,
 * mistyped or overlong data, and the functions under test must cope with them. The last two tests
 * work as a pair, one preparing the device and starting the other in a second process to inspect
 * the log it leaves.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/settings/ConnectionSettings.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/SecretValue.h"
#include "platform/text/WideText.h"
#include "tests/support/DeviceFixture.h"

namespace velmora::test {
namespace {

using plat::Hive;
using plat::RegistryKey;

class ConnectionSettingsTest : public DeviceTest {
protected:
    // Creates the key when it is absent, so a mere call changes what later reads see. Checks that
    // a key does not exist therefore use RegistryKey::open instead.
    RegistryKey key(const char16_t* path, Hive hive = Hive::LocalMachine) {
        auto k = RegistryKey::create(hive, path);
        EXPECT_TRUE(k);
        return *k;
    }
    RegistryKey connection() { return key(u"SOFTWARE\\Velmora\\Connection"); }

    // The raw stored bytes of a value, to check that no secret is kept in plain.
    static std::string rawBytes(const RegistryKey& k, std::u16string_view name) {
        // An absent value gives an empty string, in which containsWide finds nothing. The tests
        // therefore read the value back through the settings function before they assert that the
        // plain text is not in it.
        plat::RegValue value;
        if (k.query(name, &value) != 0)
            return {};
        return std::string(value.data.begin(), value.data.end());
    }
    static bool containsWide(const std::string& bytes, std::u16string_view text) {
        // The search runs over the UTF-16 bytes of the text, so four digits make a needle of eight
        // bytes. Text stored in another encoding would not be found.
        std::string needle(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
        return bytes.find(needle) != std::string::npos;
    }
};

TEST(NormalizeProtocolId, KnownIdsPassOthersBecomeGsm) {
    // 0 and 5 are the direct neighbours of the accepted range 1 to 4; everything outside it,
    // negative numbers included, becomes 1.
    struct Case {
        LONG in;
        DWORD out;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {0, 1}, {5, 1}, {7, 1}, {-1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(NormalizeProtocolId(&c.in), c.out) << c.in;
    }
    EXPECT_EQ(NormalizeProtocolId(nullptr), 1u);
}

TEST_F(ConnectionSettingsTest, CurrentSelectionDefaultsAndRoundTrip) {
    CURRENT_SELECTION sel;
    // The filler makes sure that the zeros checked below were written by the function and were not
    // there before.
    std::memset(&sel, 0x55, sizeof sel);
    EXPECT_FALSE(ReadCurrentSelection(&sel));  // no key: all zero
    EXPECT_EQ(sel.ISPId, 0);
    EXPECT_EQ(sel.AUTODETECT, 0);
    EXPECT_FALSE(ReadCurrentSelection(nullptr));
    EXPECT_FALSE(WriteCurrentSelection(nullptr));

    connection();  // an empty key
    ASSERT_TRUE(ReadCurrentSelection(&sel));
    // With the key present but no values the read succeeds, and each missing number becomes -1,
    // except AUTODETECT, which becomes 1. The return value thus tells an absent key from an empty
    // one.
    EXPECT_EQ(sel.ISPId, -1);
    EXPECT_EQ(sel.PHONEId, -1);
    EXPECT_EQ(sel.CONN_TYPEId, -1);
    EXPECT_EQ(sel.COUNTRYId, -1);
    EXPECT_EQ(sel.SIMId, -1);
    EXPECT_EQ(sel.PROTOCOLId, -1);
    EXPECT_EQ(sel.AUTODETECT, 1);
    EXPECT_EQ(sel.PhoneNetwork, -1);

    // AUTODETECT is 0 here, the opposite of its default of 1, so a value that was not stored would
    // show up in the comparison.
    CURRENT_SELECTION chosen = {311, 103, kConnTypePnPModem, 49, 26201, 3, 0, 26202};
    ASSERT_TRUE(WriteCurrentSelection(&chosen));
    CURRENT_SELECTION back;
    ASSERT_TRUE(ReadCurrentSelection(&back));
    EXPECT_EQ(std::memcmp(&back, &chosen, sizeof back), 0);
    EXPECT_EQ(connection().getDword(u"CONN_TYPEId").value_or(0), static_cast<DWORD>(kConnTypePnPModem));

    // A value of another type reads as absent.
    connection().setString(u"PROTOCOLId", u"3");
    ASSERT_TRUE(ReadCurrentSelection(&back));
    EXPECT_EQ(back.PROTOCOLId, -1);
}

TEST_F(ConnectionSettingsTest, VpnConfigRoundTripsWithItsPasswordProtected) {
    VPN_CONFIG vpn;
    // Zeroing leaves VPNs an empty string. It is still stored as a value, which the read below
    // depends on.
    std::memset(&vpn, 0, sizeof vpn);
    vpn.Active = 1;
    plat::copyToField(vpn.VPNhost, 50, u"vpn.example.com");
    plat::copyToField(vpn.VPNusername, 50, u"alice");
    plat::copyToField(vpn.VPNpassword, 50, u"s3cret-pass");
    plat::copyToField(vpn.VPNp, 25, u"10.0.0.1");
    ASSERT_TRUE(StoreVPNConfig(vpn));

    VPN_CONFIG back;
    std::memset(&back, 0x33, sizeof back);
    ASSERT_TRUE(GetVPNConfig(&back));
    EXPECT_EQ(back.Active, 1u);
    EXPECT_EQ(std::u16string(back.VPNhost), u"vpn.example.com");
    EXPECT_EQ(std::u16string(back.VPNpassword), u"s3cret-pass");
    EXPECT_EQ(std::u16string(back.VPNp), u"10.0.0.1");
    EXPECT_EQ(std::u16string(back.VPNs), u"");

    RegistryKey vpnKey = key(u"SOFTWARE\\Velmora\\Connection\\VPN");
    EXPECT_FALSE(containsWide(rawBytes(vpnKey, u"VPNpassword"), u"s3cret"));

    // Unlike the current selection, this record has no defaults: one missing value makes the whole
    // read fail.
    vpnKey.deleteValue(u"VPNs");
    EXPECT_FALSE(GetVPNConfig(&back));
    EXPECT_EQ(std::u16string(back.VPNp), u"10.0.0.1");  // filled up to the missing value
}

TEST_F(ConnectionSettingsTest, VpnConfigEdgeCases) {
    VPN_CONFIG back;
    EXPECT_FALSE(GetVPNConfig(&back));  // reading creates no subkey
    EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection\\VPN"));

    RegistryKey vpnKey = key(u"SOFTWARE\\Velmora\\Connection\\VPN");
    // All six values are planted, so the length of VPNhost is the only reason for the first read
    // to fail. The field has 50 characters including the NUL: 50 letters need 51, while 49 just
    // fit.
    vpnKey.setDword(u"Active", 0);
    vpnKey.setString(u"VPNhost", std::u16string(50, u'h'));  // no room for the NUL
    vpnKey.setString(u"VPNusername", u"bob");
    vpnKey.setString(u"VPNpassword", u"older plain");
    vpnKey.setString(u"VPNp", u"");
    vpnKey.setString(u"VPNs", u"");
    EXPECT_FALSE(GetVPNConfig(&back));
    vpnKey.setString(u"VPNhost", std::u16string(49, u'h'));
    ASSERT_TRUE(GetVPNConfig(&back));
    EXPECT_EQ(std::u16string(back.VPNpassword), u"older plain");  // legacy plain value
}

TEST_F(ConnectionSettingsTest, WinsAndSecurityConfigs) {
    WINS_CONFIG wins;
    EXPECT_FALSE(GetWINSConfig(&wins));
    std::memset(&wins, 0, sizeof wins);
    plat::copyToField(wins.WINSp, 25, u"192.168.1.1");
    ASSERT_TRUE(StoreWINSConfig(wins));
    WINS_CONFIG winsBack;
    ASSERT_TRUE(GetWINSConfig(&winsBack));
    EXPECT_EQ(std::u16string(winsBack.WINSp), u"192.168.1.1");
    EXPECT_EQ(std::u16string(winsBack.WINSs), u"");
    // The WINS values lie directly in the Connection key, whereas the security settings below have
    // a subkey, which reading must not create.
    connection().deleteValue(u"WINSs");
    EXPECT_FALSE(GetWINSConfig(&winsBack));

    SECURITY_CONFIG sec;
    EXPECT_FALSE(GetSecurityConfig(&sec));
    EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection\\Security"));
    SECURITY_CONFIG stored = {1, 1, 0, 1};
    ASSERT_TRUE(StoreSecurityConfig(stored));
    ASSERT_TRUE(GetSecurityConfig(&sec));
    EXPECT_EQ(std::memcmp(&sec, &stored, sizeof sec), 0);
}

TEST_F(ConnectionSettingsTest, SimPinIsStoredProtectedAndRemovedWhenEmpty) {
    std::u16string pin;
    getSimPinString(pin);
    EXPECT_TRUE(pin.empty());

    setSimPinString(u"+cpin=\"4711\"");
    getSimPinString(pin);
    EXPECT_EQ(pin, u"+cpin=\"4711\"");
    EXPECT_FALSE(containsWide(rawBytes(connection(), u"SIMPINSAVED"), u"4711"));

    connection().setString(u"SIMPINSAVED", u"+cpin=\"1234\"");  // written by an older installation
    getSimPinString(pin);
    EXPECT_EQ(pin, u"+cpin=\"1234\"");

    connection().setString(u"SIMPINSAVED", u"+cpin=\"12345678901234\"");  // 22 characters: too long
    // The string still holds the previous command, so an empty result shows that an overlong value
    // clears the output instead of leaving it or cutting it.
    getSimPinString(pin);
    EXPECT_TRUE(pin.empty());

    // Storing an empty command deletes the value, hence the query must report an error.
    setSimPinString(u"");
    plat::RegValue value;
    EXPECT_NE(connection().query(u"SIMPINSAVED", &value), 0);
}

TEST_F(ConnectionSettingsTest, DialUpPasswordIsStoredProtected) {
    std::u16string user = u"x", password = u"y";
    EXPECT_FALSE(GetUserData(user, password));
    EXPECT_TRUE(user.empty());
    ASSERT_TRUE(StoreUserData(u"alice", u"pa55word"));
    ASSERT_TRUE(GetUserData(user, password));
    EXPECT_EQ(user, u"alice");
    EXPECT_EQ(password, u"pa55word");
    EXPECT_FALSE(containsWide(rawBytes(connection(), u"UData2"), u"pa55word"));

    connection().setString(u"UData2", u"legacy");
    ASSERT_TRUE(GetUserData(user, password));
    EXPECT_EQ(password, u"legacy");
    // A user name that is too long is cut to 100 characters and the read still succeeds.
    ASSERT_TRUE(StoreUserData(std::u16string(120, u'u'), u"p"));
    ASSERT_TRUE(GetUserData(user, password));
    EXPECT_EQ(user.size(), 100u);
}

TEST_F(ConnectionSettingsTest, LongInitString) {
    std::u16string text = u"stale";
    getLongInitString(text);
    EXPECT_TRUE(text.empty());
    connection().setString(u"RealLongInitString", u"AT+CGDCONT=1,\"IP\",\"internet\"");
    getLongInitString(text);
    EXPECT_EQ(text, u"AT+CGDCONT=1,\"IP\",\"internet\"");
    // 255 characters is the longest text accepted; one more gives an empty result, not a shortened
    // one.
    connection().setString(u"RealLongInitString", std::u16string(255, u'x'));
    getLongInitString(text);
    EXPECT_EQ(text.size(), 255u);
    connection().setString(u"RealLongInitString", std::u16string(256, u'x'));
    getLongInitString(text);
    EXPECT_TRUE(text.empty());
}

TEST_F(ConnectionSettingsTest, ProxyHostAndPortInTheBrowserSettings) {
    WORD port = 80;
    EXPECT_NE(putServerHostPort(u"proxy.example.net", &port), 0);  // no browser settings
    EXPECT_FALSE(RegistryKey::open(Hive::CurrentUser, u"Software\\Velmora\\Velmora\\Settings\\Bit"));
    WCHAR host[128] = u"unchanged";
    WORD readPort = kDefaultProxyPort;
    EXPECT_NE(getServerHostPort(host, 128, &readPort), 0);

    RegistryKey bit = key(u"Software\\Velmora\\Velmora\\Settings\\Bit", Hive::CurrentUser);
    // Once the key exists the read returns 0 even without a host or port. The port argument is
    // both input and output, so callers must set their default before the call.
    ASSERT_EQ(getServerHostPort(host, 128, &readPort), 0);
    EXPECT_EQ(readPort, kDefaultProxyPort);  // VOSK absent: the caller's default stays

    ASSERT_EQ(putServerHostPort(u"proxy.example.net", &port), 0);
    ASSERT_EQ(getServerHostPort(host, 128, &readPort), 0);
    EXPECT_EQ(std::u16string(host), u"proxy.example.net");
    EXPECT_EQ(readPort, 80);
    EXPECT_EQ(bit.getDword(u"VOSK").value_or(0), 80u);

    bit.setString(u"VOSK", u"25");  // not a DWORD: the port is kept
    readPort = 8001;
    ASSERT_EQ(getServerHostPort(host, 128, &readPort), 0);
    EXPECT_EQ(readPort, 8001);

    // With the NUL, 126 characters take 127 * 2 = 254 bytes and are accepted. 127 characters take
    // 256 bytes and are refused, although the caller's buffer has room for 128.
    bit.setString(u"Host", std::u16string(126, u'h'));
    ASSERT_EQ(getServerHostPort(host, 128, &readPort), 0);
    EXPECT_EQ(std::u16string(host).size(), 126u);
    bit.setString(u"Host", std::u16string(127, u'h'));  // needs 256 bytes
    ASSERT_EQ(getServerHostPort(host, 128, &readPort), 0);
    EXPECT_EQ(std::u16string(host), u"");
    WCHAR small[8];
    bit.setString(u"Host", u"abcdefghij");
    // Ten characters and the NUL need 11 places out of 8. The call still returns 0, so a caller
    // has to check for an empty host itself.
    ASSERT_EQ(getServerHostPort(small, 8, &readPort), 0);
    EXPECT_EQ(std::u16string(small), u"");  // does not fit the caller's buffer
}

// Runs in a process of its own (started by the test below), so that the
// library's log opens on the prepared device with logging on.
TEST(PinLoggingChild, WritesThePinCommands) {
    // The variable is set only by the parent's command line; an ordinary run of the whole suite
    // skips this test.
    if (!std::getenv("VELMORA_PIN_LOG_CHILD")) {
        GTEST_SKIP() << "runs only as the child of PinLogging";
    }
    setSimPinString(u"+cpin=\"4711\"");
    std::u16string text;
    getLongInitString(text);
    // The caller gets the full text; only the log line is masked.
    EXPECT_EQ(text, u"at+cpin=\"2580\";+cgdcont=1");
}

TEST_F(ConnectionSettingsTest, NoPinDigitReachesTheLog) {
    // The logging switch, the init string and the log's folder must all be in place before the
    // child process starts.
    key(u"Software\\Velmora").setDword(u"Log", 1);
    connection().setString(u"RealLongInitString", u"at+cpin=\"2580\";+cgdcont=1");
    std::filesystem::create_directories(device.files() / "Program Files" / "Velmora");
    const char* bin = std::getenv("VELMORA_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    // VELMORA_DEVICE points the child at this test's device, and the filter keeps it from running
    // the other tests, including this one.
    std::string command = "VELMORA_PIN_LOG_CHILD=1 VELMORA_DEVICE='" + device.path().string() + "' '" + bin +
                          "/core_connection_settings' --gtest_filter=PinLoggingChild.* >/dev/null";
    // A failed expectation in the child gives a nonzero exit status, so it fails here as well.
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::ifstream in(device.files() / "Program Files" / "Velmora" / "core_connection_settings_log.txt",
                     std::ios::binary);
    std::string log((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(log.find(" : new pin cmd: +cpin=\"****\"\r\n"), std::string::npos) << log;
    // The 25 equals the length of the init string: 14 characters up to the closing quote, the
    // semicolon, and 10 for the rest. Four asterisks replace four digits, so masking does not
    // change it.
    EXPECT_NE(log.find(" : iString:at+cpin=\"****\";+cgdcont=1------- 25\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("4711"), std::string::npos);
    EXPECT_EQ(log.find("2580"), std::string::npos);
    std::u16string pin;
    // Reading the command here shows that the child wrote to the same device and that masking did
    // not touch the stored value.
    getSimPinString(pin);
    EXPECT_EQ(pin, u"+cpin=\"4711\"");
}

}  // namespace
}  // namespace velmora::test
