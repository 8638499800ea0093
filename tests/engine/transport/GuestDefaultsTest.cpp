/*
 * Checks the settings that InitAsGuest writes below the current user's Settings key. The tests
 * read them back through key(), first with the shipped defaults, then after a second run over
 * changed values, and last with an installation key under LocalMachine that names its own guest.
 * Whatever InitAsGuest is meant to find must be written before the call.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/transport/GuestDefaults.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/SecretValue.h"
#include "tests/support/DeviceFixture.h"

namespace qvr {
namespace {

using plat::Hive;
using plat::RegistryKey;

// Ends in a backslash because key() appends the subkey name directly.
const std::u16string kSettings = u"Software\\Velmora\\Velmora\\Settings\\";

// Opens the key without creating it, so a subkey that InitAsGuest did not write is reported as
// missing.
RegistryKey key(const std::u16string& sub) {
    auto k = RegistryKey::open(Hive::CurrentUser, kSettings + sub);
    EXPECT_TRUE(k.has_value()) << "missing key";
    return std::move(*k);
}

class GuestDefaultsTest : public velmora::test::DeviceTest {};

TEST_F(GuestDefaultsTest, WritesTheGuestSettings) {
    EXPECT_EQ(InitAsGuest(), 1);
    struct Dword {
        const char16_t* key;
        const char16_t* name;
        DWORD value;
    };
    for (const Dword& d :
         {Dword{u"Advanced", u"CacheSize", 409600}, Dword{u"Advanced", u"HistorySize", 409600},
          Dword{u"Bit", u"TimeOut", 90}, Dword{u"Bit", u"Tunnel", 1}, Dword{u"Bit", u"VOSK", 8001},
          Dword{u"Custom", u"OpenPage", 0}, Dword{u"Custom", u"SettingsPage", 3}, Dword{u"Custom", u"HideStatus", 0},
          Dword{u"Custom", u"HideLocation", 1}, Dword{u"Custom", u"DblClk", 0}, Dword{u"Custom", u"Follow", 0},
          Dword{u"Custom", u"Start", 0}, Dword{u"Security", u"Algorithm", 0}, Dword{u"Security", u"QVRInitPass", 15471},
          Dword{u"Security", u"Authenticate", 1}, Dword{u"Security", u"AlwaysEncrypt", 1},
          Dword{u"Security", u"SavePassword", 1}}) {
        EXPECT_EQ(key(d.key).getDword(d.name), d.value);
    }
    // Texts without their NUL.
    plat::RegValue user;
    ASSERT_EQ(key(u"Security").query(u"Username", &user), 0);
    EXPECT_EQ(user.type, plat::kRegSz);
    // Five UTF-16 characters take 10 bytes; a stored NUL would make it 12.
    EXPECT_EQ(user.data.size(), 10u);
    EXPECT_EQ(key(u"Security").getString(u"Username"), u"mobra");
    plat::RegValue host;
    ASSERT_EQ(key(u"Bit").query(u"Host", &host), 0);
    EXPECT_EQ(host.data.size(), 2 * std::u16string(kShippedProxyHost).size());
    // The password is stored protected, never as plain text.
    plat::RegValue password;
    ASSERT_EQ(key(u"Security").query(u"Password", &password), 0);
    EXPECT_EQ(password.type, plat::kRegBinary);
    std::string raw(password.data.begin(), password.data.end());
    // The length is passed because the text contains zero bytes and would otherwise end after its
    // first letter. The tenth byte is the literal's own terminator.
    EXPECT_EQ(raw.find("m\0o\0b\0r\0a", 0, 10), std::string::npos);
    EXPECT_EQ(plat::readSecretString(key(u"Security"), u"Password"), u"mobra");
}

TEST_F(GuestDefaultsTest, SecondRunOverwritesAndKeepsOtherValues) {
    InitAsGuest();
    key(u"Bit").setDword(u"TimeOut", 5);
    // A name InitAsGuest does not write. It survives the second run, so the key is not cleared
    // before it is filled.
    key(u"Bit").setDword(u"Mine", 7);
    InitAsGuest();
    EXPECT_EQ(key(u"Bit").getDword(u"TimeOut"), 90u);
    EXPECT_EQ(key(u"Bit").getDword(u"Mine"), 7u);
}

TEST_F(GuestDefaultsTest, InstallationSettingsReplaceTheShippedGuest) {
    auto install = RegistryKey::create(Hive::LocalMachine, u"SOFTWARE\\Velmora\\Installation");
    ASSERT_TRUE(install);
    // GuestUser ends up as Username in the Security key, and ProxyHost as Host in the Bit key.
    install->setString(u"GuestUser", u"tramp");
    plat::writeSecretString(*install, u"GuestPassword", u"hobos");
    install->setString(u"ProxyHost", u"10.0.0.7");
    InitAsGuest();
    EXPECT_EQ(key(u"Security").getString(u"Username"), u"tramp");
    EXPECT_EQ(plat::readSecretString(key(u"Security"), u"Password"), u"hobos");
    EXPECT_EQ(key(u"Bit").getString(u"Host"), u"10.0.0.7");
}

}  // namespace
}  // namespace qvr
