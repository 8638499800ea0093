// The browser's settings in the registry: defaults, the installer's guest
// settings, the protected password and the device identifier.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "browser/BrowserModule.h"
#include "browser/DeviceId.h"
#include "browser/SettingsKeys.h"
#include "browser/SettingsResources.h"
#include "browser/SettingsStore.h"
#include "engine/browser/LocalizedResourceId.h"
#include "engine/transport/GuestDefaults.h"
#include "platform/protect/DataProtection.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/SecretValue.h"
#include "platform/text/WideText.h"
#include "platform/ui/ResourceModule.h"
#include "tests/support/DeviceFixture.h"

namespace qvrweb {
namespace {

using plat::Hive;
using plat::RegistryKey;

constexpr char16_t kDigest[] = u"0123456789ABCDEF0123456789ABCDEF01234567";

// Creates the key when it is missing, so calling this leaves a key behind. To check that a key or
// value is absent, go through stored() or RegistryKey::open, which create nothing.
RegistryKey key(const char16_t* path) { return *RegistryKey::create(Hive::CurrentUser, path); }

// Type and bytes are passed separately and unchecked, so a test can store combinations such as a
// text without its terminator or a port written as text.
void setRaw(const char16_t* path, const char16_t* name, DWORD type, const std::vector<uint8_t>& data) {
    key(path).set(name, type, data.data(), data.size());
}

// A text's bytes, with or without its terminator.
std::vector<uint8_t> textBytes(const std::u16string& text, bool terminated) {
    // Takes the UTF-16 units as bytes in memory order, two for each unit: u"80" gives 4 bytes, and
    // 6 with the terminator.
    std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()),
                               reinterpret_cast<const uint8_t*>(text.data() + text.size()));
    if (terminated) {
        // Two zero bytes make up one UTF-16 terminator.
        bytes.insert(bytes.end(), 2, 0);
    }
    return bytes;
}

// Opens without creating, and reports a missing key and a missing value alike as kRegNone.
plat::RegValue stored(const char16_t* path, const char16_t* name) {
    plat::RegValue value;
    auto opened = RegistryKey::open(Hive::CurrentUser, path);
    // query returns 0 on success. The type is set by hand on failure so that nothing left in the
    // result can pass for a stored value.
    if (!opened || opened->query(name, &value) != 0) {
        value.type = plat::kRegNone;
    }
    return value;
}

// A value stored with the type kRegNone itself would count as absent here; the tests store none of
// that type.
bool hasValue(const char16_t* path, const char16_t* name) { return stored(path, name).type != plat::kRegNone; }

// Reads the expected home page from the browser's own string resource through the localized id, so
// the checks don't depend on the language of the resources.
std::u16string homePageString() {
    const HINSTANCE module = browserInstance();
    return plat::ui::loadString(module, qvr::LocalizedResourceId(module, IDS_HOME_PAGE, qvr::RT_STRING));
}

class SettingsStoreTest : public velmora::test::DeviceTest {};

TEST_F(SettingsStoreTest, WithNoKeysTheDefaultsApplyAndNothingIsWritten) {
    QVRSettings s;
    // Starts from values that differ from the defaults, so the zeros expected below prove that
    // LoadSettings overwrites these fields and doesn't just leave a fresh record alone.
    s.securityBits = 0xFF;
    s.cacheSize = 5;
    LoadSettings(s);
    EXPECT_EQ(std::u16string(s.proxyHost), qvr::kShippedProxyHost);
    EXPECT_EQ(s.proxyPort, 8001);
    EXPECT_EQ(s.timeout, 60u);
    EXPECT_EQ(s.transportBits, kTransportTunnel);
    EXPECT_EQ(std::u16string(s.capabilities), kDefaultCapabilities);
    EXPECT_EQ(std::u16string(s.userName), u"");  // so the browser opens its Settings sheet at start
    EXPECT_EQ(std::u16string(s.password), u"");
    EXPECT_EQ(s.securityBits, 0u);
    EXPECT_EQ(s.cacheSize, 0u);
    EXPECT_EQ(s.historySize, 0u);
    // With an empty resource string the comparison that follows would say little about the default
    // home page.
    ASSERT_FALSE(homePageString().empty());
    EXPECT_EQ(s.homePage, homePageString());
    EXPECT_FALSE(s.lastPage);
    // Must use open and not key(), which would create the very key whose absence is being checked.
    EXPECT_FALSE(RegistryKey::open(Hive::CurrentUser, u"Software\\Velmora\\Velmora\\Settings"));
}

TEST_F(SettingsStoreTest, InstallerDefaultsGiveThePlainInitialPasswordAsNew) {
    // The machine-wide values have to be in place before InitAsGuest, which turns them into the
    // user's settings; LoadSettings then reads those.
    auto installation = RegistryKey::create(Hive::LocalMachine, u"SOFTWARE\\Velmora\\Installation");
    installation->setString(u"GuestUser", u"Guest.Anna");
    plat::writeSecretString(*installation, u"GuestPassword", u"Initial1");
    ASSERT_EQ(InitAsGuest(), 1);
    QVRSettings s;
    LoadSettings(s);
    // The display name keeps its capitals while the engine's name is the lower-case form of the
    // same text.
    EXPECT_EQ(std::u16string(s.userName), u"Guest.Anna");
    EXPECT_EQ(std::u16string(s.engineUserName), u"guest.anna");
    // The initial password comes back as clear text, and kSecurityNewPassword below marks it as
    // one that is not yet a digest.
    EXPECT_EQ(std::u16string(s.password), u"Initial1");
    EXPECT_EQ(s.securityBits,
              kSecurityNewPassword | kSecuritySavePassword | kSecurityAlwaysEncrypt | kSecurityAuthenticate);
    EXPECT_EQ(s.proxyPort, 8001);
    EXPECT_EQ(s.timeout, 90u);                                       // stored as "TimeOut"
    EXPECT_EQ(std::u16string(s.proxyHost), qvr::kShippedProxyHost);  // stored without its terminator
    EXPECT_EQ(s.settingsPage, 3u);
    EXPECT_EQ(s.viewBits, kViewHideLocation);
    EXPECT_EQ(s.cacheSize, 409600u);
    EXPECT_EQ(s.historySize, 409600u);
    EXPECT_EQ(s.homePage, homePageString());
}

TEST_F(SettingsStoreTest, SavingADigestStoresItProtectedAndDropsTheInitialMark) {
    ASSERT_EQ(InitAsGuest(), 1);
    QVRSettings s;
    LoadSettings(s);
    // What the hand-over to the engine leaves in the record.
    plat::copyToField(s.password, kPasswordChars, kDigest);
    // The field and the flag have to change together: with the flag still set, the digest would be
    // saved as a new password and keep its initial mark.
    s.securityBits &= ~kSecurityNewPassword;
    SaveSettings(s);

    // Looks at the raw registry value, since reading it through readSecretString would hide
    // whether it was stored protected.
    const plat::RegValue password = stored(kSettingsSecurityKey, u"Password");
    ASSERT_EQ(password.type, plat::kRegBinary);
    EXPECT_TRUE(plat::isProtectedBlob(password.data.data(), password.data.size()));
    const std::vector<uint8_t> clear = textBytes(kDigest, false);
    // std::search returns the end of the range when the digest's bytes occur nowhere in the blob.
    // The terminator is left out of the pattern so that a copy without one would be found as well.
    EXPECT_EQ(std::search(password.data.begin(), password.data.end(), clear.begin(), clear.end()), password.data.end());
    EXPECT_FALSE(hasValue(kSettingsSecurityKey, u"QVRInitPass"));

    // A second, fresh record makes sure the password comes from the registry and not from the
    // fields set above.
    QVRSettings again;
    LoadSettings(again);
    EXPECT_EQ(std::u16string(again.password), kDigest);
    EXPECT_EQ(again.securityBits & kSecurityNewPassword, 0u);
}

TEST_F(SettingsStoreTest, AClearDigestOfAnOlderSaveIsReadAndProtectedByTheNextSave) {
    // Loading deletes a stored password unless SavePassword is on, so without this line there
    // would be no digest left to read.
    key(kSettingsSecurityKey).setDword(u"SavePassword", 1);
    key(kSettingsSecurityKey).setString(u"Password", kDigest);
    QVRSettings s;
    LoadSettings(s);
    EXPECT_EQ(std::u16string(s.password), kDigest);
    // No QVRInitPass was written, so the clear text is taken as a finished digest and not as a new
    // password.
    EXPECT_EQ(s.securityBits, kSecuritySavePassword);
    SaveSettings(s);
    EXPECT_EQ(stored(kSettingsSecurityKey, u"Password").type, plat::kRegBinary);
    EXPECT_EQ(plat::readSecretString(key(kSettingsSecurityKey), u"Password"), kDigest);
}

TEST_F(SettingsStoreTest, APasswordThatCannotBeUnprotectedCountsAsNone) {
    key(kSettingsSecurityKey).setDword(u"SavePassword", 1);
    key(kSettingsSecurityKey).setDword(u"QVRInitPass", kInitialPasswordMark);
    // 14 bytes are the six characters of "secret" plus the terminator, 7 × 2. The temporary vector
    // lives until the call has returned, so its pointer stays valid.
    std::vector<uint8_t> blob = plat::protectData(textBytes(u"secret", true).data(), 14);
    // One flipped bit is enough to make unprotecting fail, while the value keeps its binary type
    // and its length.
    blob.back() ^= 1;
    setRaw(kSettingsSecurityKey, u"Password", plat::kRegBinary, blob);
    QVRSettings s;
    LoadSettings(s);
    EXPECT_EQ(std::u16string(s.password), u"");
    // The initial mark in the registry has no effect without a readable password:
    // kSecurityNewPassword stays clear although QVRInitPass holds kInitialPasswordMark.
    EXPECT_EQ(s.securityBits, kSecuritySavePassword);
}

TEST_F(SettingsStoreTest, RememberPasswordClearedDeletesThePassword) {
    ASSERT_EQ(InitAsGuest(), 1);
    QVRSettings s;
    LoadSettings(s);
    plat::copyToField(s.password, kPasswordChars, kDigest);
    // The record still holds the digest when it is saved; the cleared kSecuritySavePassword alone
    // decides that the stored password is deleted.
    s.securityBits &= ~(kSecurityNewPassword | kSecuritySavePassword);
    SaveSettings(s);
    EXPECT_FALSE(hasValue(kSettingsSecurityKey, u"Password"));
    EXPECT_EQ(key(kSettingsSecurityKey).getDword(u"SavePassword"), 0u);
    QVRSettings next;
    LoadSettings(next);
    EXPECT_EQ(std::u16string(next.password), u"");
    EXPECT_EQ(next.securityBits & (kSecurityNewPassword | kSecuritySavePassword), 0u);
}

TEST_F(SettingsStoreTest, LoadingWithoutSavePasswordDeletesAStoredPassword) {
    ASSERT_EQ(InitAsGuest(), 1);
    // Comes after InitAsGuest so that a password and its initial mark already exist when
    // remembering is switched off.
    key(kSettingsSecurityKey).setDword(u"SavePassword", 0);
    QVRSettings s;
    LoadSettings(s);
    EXPECT_EQ(std::u16string(s.password), u"");
    // Loading has a side effect here: besides leaving the field empty it deletes the stored
    // password and its mark, with no SaveSettings in between.
    EXPECT_FALSE(hasValue(kSettingsSecurityKey, u"Password"));
    EXPECT_FALSE(hasValue(kSettingsSecurityKey, u"QVRInitPass"));
}

TEST_F(SettingsStoreTest, APasswordTheEngineHasNotDigestedYetKeepsItsMark) {
    // Called for its side effect of creating the security key, still without values, before the
    // settings are loaded.
    key(kSettingsSecurityKey);
    QVRSettings s;
    LoadSettings(s);
    plat::copyToField(s.password, kPasswordChars, u"typed");
    // Both flags are needed: one says the text is not a digest yet, the other lets SaveSettings
    // store it at all.
    s.securityBits |= kSecurityNewPassword | kSecuritySavePassword;
    SaveSettings(s);
    EXPECT_EQ(stored(kSettingsSecurityKey, u"Password").type, plat::kRegBinary);
    QVRSettings next;
    LoadSettings(next);
    EXPECT_EQ(std::u16string(next.password), u"typed");
    // Protection and mark are independent: the password is stored as a protected binary value, yet
    // loading reports it as new again.
    EXPECT_NE(next.securityBits & kSecurityNewPassword, 0u);
}

// One registry value under kSettingsBitKey and the three fields expected after loading. A row
// whose value is refused expects the defaults: port 8001, time-out 60 and the shipped host.
struct BitValueCase {
    const char* what;
    const char16_t* name;
    DWORD type;
    // Raw bytes as stored, so numbers are written low byte first.
    std::vector<uint8_t> data;
    uint16_t port;
    uint32_t timeout;
    std::u16string host;
};

TEST_F(SettingsStoreTest, BitValuesAreTakenOnlyWithTheirTypeAndWithinTheirField) {
    // 64 characters plus terminator take 130 bytes and are accepted. 65 characters without one
    // take 130 bytes too but leave no room for a terminator, so size in bytes alone can't decide.
    const std::u16string host64(64, u'h');
    const std::u16string host65(65, u'h');
    const std::u16string shipped = qvr::kShippedProxyHost;
    // In the second row the bytes 0x50, 0, 1, 0 read as 0x00010050, or 65616; its low 16 bits are
    // 0x50, which is port 80.
    const std::vector<BitValueCase> cases = {
        {"port written by the proxy probe", u"VOSK", plat::kRegDword, {80, 0, 0, 0}, 80, 60, shipped},
        {"only the low 16 bits of the port", u"VOSK", plat::kRegDword, {0x50, 0, 1, 0}, 80, 60, shipped},
        {"port as text", u"VOSK", plat::kRegSz, textBytes(u"80", true), 8001, 60, shipped},
        {"time-out in any case", u"TIMEOUT", plat::kRegDword, {30, 0, 0, 0}, 8001, 30, shipped},
        {"time-out as binary", u"Timeout", plat::kRegBinary, {30, 0, 0, 0}, 8001, 60, shipped},
        {"host with terminator", u"Host", plat::kRegSz, textBytes(u"proxy.example", true), 8001, 60, u"proxy.example"},
        {"host without terminator", u"Host", plat::kRegSz, textBytes(u"proxy.example", false), 8001, 60,
         u"proxy.example"},
        {"host filling its field", u"Host", plat::kRegSz, textBytes(host64, true), 8001, 60, host64},
        {"host one character too long", u"Host", plat::kRegSz, textBytes(host65, false), 8001, 60, shipped},
        {"host longer than 130 bytes", u"Host", plat::kRegSz, textBytes(host65, true), 8001, 60, shipped},
        {"host as a number", u"Host", plat::kRegDword, {1, 0, 0, 0}, 8001, 60, shipped},
    };
    for (const BitValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the value of the previous row, which would otherwise still apply: a port of 80
        // would show up in the rows that expect 8001. setRaw creates the key again.
        RegistryKey::deleteKey(Hive::CurrentUser, kSettingsBitKey);
        setRaw(kSettingsBitKey, c.name, c.type, c.data);
        QVRSettings s;
        LoadSettings(s);
        EXPECT_EQ(s.proxyPort, c.port);
        EXPECT_EQ(s.timeout, c.timeout);
        EXPECT_EQ(std::u16string(s.proxyHost), c.host);
        EXPECT_EQ(s.transportBits, kTransportTunnel);
    }
}

TEST_F(SettingsStoreTest, SavedSettingsLoadAgainAndEmptyTextsAreDeleted) {
    QVRSettings s;
    LoadSettings(s);
    plat::copyToField(s.proxyHost, kProxyHostChars, u"proxy.example");
    s.proxyPort = 443;
    s.timeout = 15;
    plat::copyToField(s.capabilities, kCapabilityChars, u"OS=3;X=240");
    plat::copyToField(s.userName, kUserNameChars, u"Anna");
    plat::copyToField(s.engineUserName, kUserNameChars, u"anna");
    // Neither password flag is set, so the exact comparison after loading also shows that saving
    // adds none.
    s.securityBits = kSecurityAlwaysEncrypt | kSecurityAuthenticate;
    s.homePage = u"http://start.example/";
    s.follow = 7;
    s.viewBits = kViewDoubleClick | kViewHideStatus;
    s.settingsPage = 1;
    s.openPage = 2;
    s.lastPage = u"file:\\QVRWeb1.tmp";
    s.historySize = 10240;
    s.cacheSize = 20480;
    // The offline mode is not carried over: the record loaded below has modeBits 0.
    s.modeBits = kModeOffline;
    SaveSettings(s);

    QVRSettings back;
    LoadSettings(back);
    EXPECT_EQ(std::u16string(back.proxyHost), u"proxy.example");
    EXPECT_EQ(back.proxyPort, 443);
    EXPECT_EQ(back.timeout, 15u);
    EXPECT_EQ(std::u16string(back.capabilities), u"OS=3;X=240");
    EXPECT_EQ(std::u16string(back.userName), u"Anna");
    EXPECT_EQ(std::u16string(back.engineUserName), u"anna");
    EXPECT_EQ(back.securityBits, kSecurityAlwaysEncrypt | kSecurityAuthenticate);
    EXPECT_EQ(back.homePage, u"http://start.example/");
    EXPECT_EQ(back.follow, 1u);  // stored as 0 or 1
    EXPECT_EQ(back.viewBits, kViewDoubleClick | kViewHideStatus);
    EXPECT_EQ(back.settingsPage, 1u);
    EXPECT_EQ(back.openPage, 2u);
    EXPECT_EQ(back.lastPage, u"file:\\QVRWeb1.tmp");
    EXPECT_EQ(back.historySize, 10240u);
    EXPECT_EQ(back.cacheSize, 20480u);
    EXPECT_EQ(back.modeBits, 0u);
    // The test never sets the tunnel itself; the bit comes from the defaults of the first
    // LoadSettings and is written out as a value of its own.
    EXPECT_EQ(key(kSettingsBitKey).getDword(u"Tunnel"), 1u);
    EXPECT_EQ(key(kSettingsSecurityKey).getDword(u"Algorithm"), 0u);

    // An empty optional deletes its value on saving, so no empty text is left in the registry.
    back.homePage.reset();
    back.lastPage.reset();
    SaveSettings(back);
    EXPECT_FALSE(hasValue(kSettingsCustomKey, u"HomePage"));
    EXPECT_FALSE(hasValue(kSettingsCustomKey, u"LastPage"));
    QVRSettings third;
    LoadSettings(third);
    // Without a stored HomePage the next load falls back to the resource string.
    EXPECT_EQ(third.homePage, homePageString());
}

TEST_F(SettingsStoreTest, DefaultSettingsDropsTheHomePageAndWithFillResetsTheGroups) {
    QVRSettings s;
    s.homePage = u"http://start.example/";
    s.proxyPort = 1;
    plat::copyToField(s.userName, kUserNameChars, u"anna");
    s.cacheSize = 9;
    // Without fill only the home page is dropped; the port keeps the 1 set above.
    DefaultSettings(s, false);
    EXPECT_FALSE(s.homePage);
    EXPECT_EQ(s.proxyPort, 1);
    // Set again because the first call cleared it; otherwise the next check on it would pass
    // whatever the second call does.
    s.homePage = u"http://start.example/";
    DefaultSettings(s, true);
    // DefaultSettings leaves the home page empty even with fill; the resource string is put in by
    // LoadSettings.
    EXPECT_FALSE(s.homePage);
    EXPECT_EQ(s.proxyPort, 8001);
    EXPECT_EQ(s.timeout, 60u);
    EXPECT_EQ(std::u16string(s.proxyHost), qvr::kShippedProxyHost);
    EXPECT_EQ(std::u16string(s.userName), u"");
    EXPECT_EQ(s.cacheSize, 0u);
}

// A DeviceID packs two parts: the transport's value from bit 26 upwards and the device number in
// the low 26 bits. An empty stored member means that the registry holds no DeviceID before the
// call.
struct DeviceIdCase {
    const char* what;
    std::optional<DWORD> stored;
    uint32_t value;
    DWORD expected;
};

TEST_F(SettingsStoreTest, DeviceIdentifierKeepsTheNumberAndTakesTheTransportsValue) {
    // Traced for the third row: the stored number 7 stays, and the value above it goes from 2 to
    // 3, giving (3 << 26) | 7. Value 0 replaces nothing that is stored, but with nothing stored it
    // still creates number 1.
    const std::vector<DeviceIdCase> cases = {
        {"first value: device number 1", std::nullopt, 5, (5u << 26) | 1},
        {"first value 0", std::nullopt, 0, 1},
        {"a new value keeps the number", (2u << 26) | 7, 3, (3u << 26) | 7},
        {"value 0 changes nothing", (2u << 26) | 7, 0, (2u << 26) | 7},
        {"the same value changes nothing", (2u << 26) | 7, 2, (2u << 26) | 7},
    };
    for (const DeviceIdCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the rows with nothing stored would find the identifier of an earlier row.
        RegistryKey::deleteKey(Hive::CurrentUser, kSettingsBitKey);
        if (c.stored) {
            key(kSettingsBitKey).setDword(u"DeviceID", *c.stored);
        }
        UpdateDeviceId(c.value);
        EXPECT_EQ(key(kSettingsBitKey).getDword(u"DeviceID"), c.expected);
    }
    RegistryKey::deleteKey(Hive::CurrentUser, kSettingsBitKey);
    EXPECT_EQ(ReadDeviceNumber(), 1u);
    // A stored transport value with the number 0 reads as device number 1, the same as a missing
    // DeviceID.
    key(kSettingsBitKey).setDword(u"DeviceID", 5u << 26);
    EXPECT_EQ(ReadDeviceNumber(), 1u);
    // The value above bit 26 is masked off and the number comes back unchanged.
    key(kSettingsBitKey).setDword(u"DeviceID", (5u << 26) | 0x123456);
    EXPECT_EQ(ReadDeviceNumber(), 0x123456u);
}

}  // namespace
}  // namespace qvrweb
