/*
 * Runs PPC2002CreateConn and compares the destinations, connections and proxies it leaves in the
 * machine registry, byte for byte, with expected values. The GUIDs change from run to run, so a
 * test first reads a DestId back with destId and then builds the expected key names and values
 * from it. expectProxyEntry works through expectValue, which sets what stored reads against what
 * text or number builds. storeVpn decides whether the corporate half is written, so it has to run
 * before the PPC2002CreateConn call it should affect.
 */
#include <gtest/gtest.h>

#include <regex>

#include "adapters/util/ConnMgrEntries.h"
#include "adapters/util/GuidString.h"
#include "core/connection/modules/ConnMgrExports.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"
#include "tests/support/DeviceFixture.h"

using plat::Hive;
using plat::RegistryKey;
using plat::RegValue;

namespace {

constexpr char16_t kDestinations[] = u"Software\\Microsoft\\ConnMgr\\Destinations\\";
constexpr char16_t kConnections[] =
    u"Software\\Microsoft\\ConnMgr\\Providers\\{7C4B7A38-5FF7-4bc1-80F6-5DA7870BB1AA}\\Connections\\";
// No trailing backslash, unlike the two paths above: subkeys opens this key itself, so a proxy
// name has to bring its own backslash.
constexpr char16_t kProxies[] = u"Software\\Microsoft\\ConnMgr\\Providers\\{EF097F4C-DC4B-4c98-8FF6-AEF805DC0E8E}";
// Expected as the DestId of the HTTP- proxy and also as the SrcId of the QVRVPN connection.
constexpr char16_t kInternet[] = u"{436EF144-B4FB-4863-A041-8F905A62C572}";
constexpr char16_t kWork[] = u"{A1182988-0D73-439E-87AD-2A5B369F808B}";

bool looksLikeGuid(const std::u16string& text) {
    // Lower-case digits do not match, and regex_match needs the whole text to fit, braces
    // included, so 38 characters.
    static const std::regex shape("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    return std::regex_match(plat::wideToUtf8(text), shape);
}

// The value exactly as stored: a REG_SZ keeps its terminating zero.
RegValue stored(const std::u16string& path, const std::u16string& name) {
    RegValue value;
    auto key = RegistryKey::open(Hive::LocalMachine, path);
    // When the key cannot be opened, the default-constructed value goes back and the caller's
    // comparison reports the difference.
    if (key)
        key->query(name, &value);
    return value;
}

RegValue text(std::u16string_view s) {
    RegValue v;
    v.type = plat::kRegSz;
    // A view carries no terminating zero, so the text is copied and one is appended. An empty text
    // therefore gives 2 bytes, not 0.
    std::u16string withZero(s);
    withZero.push_back(0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(withZero.data());
    v.data.assign(bytes, bytes + withZero.size() * 2);
    return v;
}

RegValue number(DWORD n) {
    RegValue v;
    v.type = plat::kRegDword;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&n);
    v.data.assign(bytes, bytes + 4);
    return v;
}

void expectValue(const std::u16string& path, const std::u16string& name, const RegValue& expected) {
    RegValue actual = stored(path, name);
    EXPECT_EQ(actual.type, expected.type) << plat::wideToUtf8(path + u" " + name);
    EXPECT_EQ(actual.data, expected.data) << plat::wideToUtf8(path + u" " + name);
}

std::vector<std::u16string> subkeys(const std::u16string& path) {
    std::vector<std::u16string> names;
    auto key = RegistryKey::open(Hive::LocalMachine, path);
    std::u16string name;
    // Stops at the first nonzero result. A key that cannot be opened gives an empty list, and
    // names keep their enumeration order, which the tests compare too.
    for (DWORD i = 0; key && key->enumSubkey(i, &name) == 0; ++i)
        names.push_back(name);
    return names;
}

std::u16string destId(const std::u16string& destination) {
    auto key = RegistryKey::open(Hive::LocalMachine, kDestinations + destination);
    // A missing key and a missing DestId both come back as empty text.
    return key ? key->getString(u"DestId").value_or(u"") : u"";
}

void expectProxyEntry(const std::u16string& path, const std::u16string& network, const std::u16string& proxy,
                      const std::u16string& source) {
    expectValue(path, u"DestId", text(network));
    expectValue(path, u"Enable", number(1));
    expectValue(path, u"ExtraInfo", text(u""));
    expectValue(path, u"Override", text(u""));
    expectValue(path, u"Proxy", text(proxy));
    expectValue(path, u"SrcId", text(source));
    expectValue(path, u"Type", number(0));
    expectValue(path, u"Username", text(u""));
    expectValue(path, u"Password", text(u""));
}

void storeVpn(DWORD active) {
    // Zeroes the other fields, so the stored configurations differ in Active alone.
    VPN_CONFIG vpn{};
    vpn.Active = active;
    ASSERT_TRUE(StoreVPNConfig(vpn));
}

using ConnMgrEntriesTest = velmora::test::DeviceTest;

}  // namespace

// Index 15, checked at the end, is the first digit of the third group: 1 brace, 8 digits, a dash,
// 4 digits and a dash come before it.
TEST(MakeGuidString, GivesFreshUpperCaseGuidTexts) {
    std::u16string a, b;
    qvrutil::MakeGuidString(a);
    qvrutil::MakeGuidString(b);
    EXPECT_TRUE(looksLikeGuid(a)) << plat::wideToUtf8(a);
    EXPECT_TRUE(looksLikeGuid(b)) << plat::wideToUtf8(b);
    EXPECT_NE(a, b);
    // The third group is the high half of the shifted file time with bit 12 set.
    EXPECT_GE(a[15], u'1');
}

TEST_F(ConnMgrEntriesTest, InternetEntriesAreWrittenAsTheConnectionManagerReadsThem) {
    EXPECT_EQ(PPC2002CreateConn(), 0);
    std::u16string g1 = destId(u"QVRInternet");
    ASSERT_TRUE(looksLikeGuid(g1)) << plat::wideToUtf8(g1);
    std::u16string destination = std::u16string(kDestinations) + u"QVRInternet";
    expectValue(destination, u"DestId", text(g1));
    // The empty name addresses the key's default value, which repeats the DestId.
    expectValue(destination, u"", text(g1));

    std::u16string connection = std::u16string(kConnections) + u"QVRConnection";
    expectValue(connection, u"DestId", text(g1));
    expectValue(connection, u"Enabled", number(1));
    expectValue(connection, u"EntryType", number(0));
    expectValue(connection, u"RequirePw", number(1));

    EXPECT_EQ(subkeys(kProxies), std::vector<std::u16string>{u"HTTP-" + g1});
    expectProxyEntry(std::u16string(kProxies) + u"\\HTTP-" + g1, kInternet, u"new-inet:1159", g1);

    // No VPN configured: no corporate half.
    EXPECT_EQ(destId(u"QVRWork"), u"");
    EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, std::u16string(kConnections) + u"QVRVPN"));
}

TEST_F(ConnMgrEntriesTest, EachRunReplacesOneOlderProxyEntryOfItsKind) {
    // Belongs to neither kind of proxy, so it has to survive each run and keep its place at the
    // front.
    RegistryKey::create(Hive::LocalMachine, std::u16string(kProxies) + u"\\Other-Proxy");
    PPC2002CreateConn();
    std::u16string first = destId(u"QVRInternet");
    PPC2002CreateConn();
    std::u16string second = destId(u"QVRInternet");
    EXPECT_NE(first, second);
    EXPECT_EQ(subkeys(kProxies), (std::vector<std::u16string>{u"Other-Proxy", u"HTTP-" + second}));
    expectValue(std::u16string(kConnections) + u"QVRConnection", u"DestId", text(second));

    // Only the first entry of the kind goes per run.
    RegistryKey::create(Hive::LocalMachine, std::u16string(kProxies) + u"\\HTTP-old");
    // Before this run the list is Other-Proxy, HTTP-second, HTTP-old. The run removes HTTP-second,
    // the first match, and adds its own entry at the end, so HTTP-old stays.
    PPC2002CreateConn();
    std::u16string third = destId(u"QVRInternet");
    EXPECT_EQ(subkeys(kProxies), (std::vector<std::u16string>{u"Other-Proxy", u"HTTP-old", u"HTTP-" + third}));
}

TEST_F(ConnMgrEntriesTest, AnActiveVpnAddsTheCorporateEntries) {
    storeVpn(1);
    PPC2002CreateConn();
    std::u16string g1 = destId(u"QVRInternet");
    std::u16string g2 = destId(u"QVRWork");
    ASSERT_TRUE(looksLikeGuid(g2)) << plat::wideToUtf8(g2);
    EXPECT_NE(g1, g2);
    expectValue(std::u16string(kDestinations) + u"QVRWork", u"", text(g2));

    std::u16string vpn = std::u16string(kConnections) + u"QVRVPN";
    expectValue(vpn, u"DestId", text(g2));
    expectValue(vpn, u"Enabled", number(1));
    expectValue(vpn, u"EntryType", number(1));
    expectValue(vpn, u"RequirePw", number(1));
    expectValue(vpn, u"SrcId", text(kInternet));
    expectValue(vpn, u"Type", number(0));
    expectProxyEntry(std::u16string(kProxies) + u"\\null-corp-" + g2, kWork, u"new-corp:1118", g2);

    // Switched off again: the corporate entries stay as they were.
    storeVpn(0);
    PPC2002CreateConn();
    EXPECT_EQ(destId(u"QVRWork"), g2);
    std::u16string g1again = destId(u"QVRInternet");
    // The second run removed the first HTTP- key and added a new one at the end, which leaves the
    // untouched null-corp- key in front.
    EXPECT_EQ(subkeys(kProxies), (std::vector<std::u16string>{u"null-corp-" + g2, u"HTTP-" + g1again}));
}
