/*
 * Writes strings through writeSecretString and checks that the registry holds a protected blob
 * while readSecretString returns the text. The reader also takes a value stored as a plain string,
 * but gives nothing for a missing value, an altered blob, or one made under another device root.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/fs/DeviceRoot.h"
#include "platform/protect/DataProtection.h"
#include "platform/registry/SecretValue.h"
#include "tests/support/DeviceFixture.h"

using namespace plat;

class SecretValueTest : public velmora::test::DeviceTest {
protected:
    RegistryKey key() { return *RegistryKey::create(Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection"); }
};

TEST_F(SecretValueTest, WrittenProtectedReadInPlain) {
    RegistryKey k = key();
    ASSERT_EQ(writeSecretString(k, u"Password", u"s3cr\u00e9t-PIN-1234"), 0);
    RegValue v;
    ASSERT_EQ(k.query(u"Password", &v), 0);
    EXPECT_EQ(v.type, kRegBinary);
    EXPECT_TRUE(isProtectedBlob(v.data.data(), v.data.size()));
    EXPECT_EQ(readSecretString(k, u"password"), u"s3cr\u00e9t-PIN-1234");

    // Neither the registry file nor its log holds the plain text.
    DeviceRoot::use(device.path());
    // Both files are searched, as a recent write may still be in the log only.
    for (const char* file : {"registry.db", "registry.db-wal"}) {
        std::ifstream in(device.path() / "system" / file, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        std::string text = all.str();
        // Looks for the tail of the password as 16 bytes of UTF-16, the form in which the registry
        // would hold it in clear.
        std::u16string needle = u"PIN-1234";
        EXPECT_EQ(text.find(std::string(reinterpret_cast<const char*>(needle.data()), needle.size() * 2)),
                  std::string::npos)
            << file;
    }
}

TEST_F(SecretValueTest, OlderPlainValueIsStillRead) {
    RegistryKey k = key();
    ASSERT_EQ(k.setString(u"Pin", u"1234"), 0);
    EXPECT_EQ(readSecretString(k, u"Pin"), u"1234");
    EXPECT_EQ(readSecretString(k, u"Pin", 5), u"1234");  // four characters and the NUL
    EXPECT_EQ(readSecretString(k, u"Pin", 4), std::nullopt);
    ASSERT_EQ(writeSecretString(k, u"Pin", u"1234"), 0);
    // The limit applies to a protected value in the same way as to the plain one before it.
    EXPECT_EQ(readSecretString(k, u"Pin", 4), std::nullopt);
    EXPECT_EQ(readSecretString(k, u"Missing"), std::nullopt);
}

TEST_F(SecretValueTest, AlteredOrForeignBlobsAreRefused) {
    RegistryKey k = key();
    ASSERT_EQ(writeSecretString(k, u"Password", u"secret"), 0);
    RegValue v;
    ASSERT_EQ(k.query(u"Password", &v), 0);
    // Flips a single bit near the start, further in, in the middle and in the last byte. Each
    // round works on a fresh copy, so a refusal is due to that bit alone.
    for (size_t at : {size_t(2), size_t(8), v.data.size() / 2, v.data.size() - 1}) {
        std::vector<uint8_t> bad = v.data;
        bad[at] ^= 0x01;
        ASSERT_EQ(k.set(u"Bad", kRegBinary, bad.data(), bad.size()), 0);
        EXPECT_EQ(readSecretString(k, u"Bad"), std::nullopt) << at;
    }
    // Binary data that is not a protected blob gives nothing; the allowance for older values
    // covers strings, not raw bytes.
    const uint8_t plainBinary[] = {1, 2, 3};
    ASSERT_EQ(k.set(u"Raw", kRegBinary, plainBinary, 3), 0);
    EXPECT_EQ(readSecretString(k, u"Raw"), std::nullopt);

    // Another device's key cannot open it.
    velmora::test::TempDeviceRoot other;
    // k belongs to the first root, so a new key is needed here. The blob itself is carried over in
    // v, unchanged, which leaves the other root as the reason for the refusal.
    RegistryKey k2 = *RegistryKey::create(Hive::LocalMachine, u"X");
    ASSERT_EQ(k2.set(u"Moved", kRegBinary, v.data.data(), v.data.size()), 0);
    EXPECT_EQ(readSecretString(k2, u"Moved"), std::nullopt);
}
