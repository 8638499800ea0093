/*
 * Checks that small secrets can be sealed and opened again with a key kept in a file under the
 * device root, and what happens when the sealed data or the key file is damaged, exposed or owned
 * by someone else. protectData returns a blob, or an empty vector on failure; unprotectData
 * returns the bytes or no value. The key is made on first use and then cached, so tests that need
 * the file read again call DeviceRoot::use. A child process shows that separate programs end up
 * with the same key.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/fs/DeviceRoot.h"
#include "platform/protect/DataProtection.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DeviceFixture.h"

using namespace plat;

class DataProtectionTest : public velmora::test::DeviceTest {};

TEST_F(DataProtectionTest, RoundTripWithPrivateKeyAndFreshNonces) {
    const std::string plain = "the SIM PIN";
    auto data = reinterpret_cast<const uint8_t*>(plain.data());
    auto a = protectData(data, plain.size());
    auto b = protectData(data, plain.size());
    // The blob is the data at its own length plus 34 bytes, beginning with the six of VPROT1. The
    // 11 characters here give 6 + 12 + 11 + 16 = 45.
    ASSERT_EQ(a.size(), 6 + 12 + plain.size() + 16);
    EXPECT_EQ(std::string(a.begin(), a.begin() + 6), "VPROT1");
    EXPECT_NE(a, b);  // a new nonce each time
    auto back = unprotectData(a.data(), a.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(back->begin(), back->end()), plain);

    struct stat st {};
    auto keyFile = device.path() / "system" / "protect.key";
    ASSERT_EQ(::stat(keyFile.c_str(), &st), 0);
    // st_mode also holds the file type, so the mask keeps just the permission bits: read and write
    // for the owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);

    auto empty = protectData(nullptr, 0);
    // Protecting nothing must still give a blob, because an empty vector is how protectData
    // reports failure.
    ASSERT_FALSE(empty.empty());
    auto emptyBack = unprotectData(empty.data(), empty.size());
    // The optional has a value and the vector in it is empty, which tells empty data apart from a
    // refusal.
    ASSERT_TRUE(emptyBack);
    EXPECT_TRUE(emptyBack->empty());
}

TEST_F(DataProtectionTest, KeySurvivesReopenAndTamperingIsRefused) {
    const uint8_t secret[] = {1, 2, 3, 4, 5};
    auto blob = protectData(secret, sizeof secret);
    DeviceRoot::use(device.path());  // forget the cached key
    // With the cache gone this works only if the key was stored and read back unchanged.
    ASSERT_TRUE(unprotectData(blob.data(), blob.size()));
    // Flips the top bit of one byte at a time, from the first byte of the mark to the last of the
    // blob, so no part may go unchecked.
    for (size_t i = 0; i < blob.size(); ++i) {
        auto bad = blob;
        bad[i] ^= 0x80;
        EXPECT_FALSE(unprotectData(bad.data(), bad.size())) << i;
    }
    EXPECT_FALSE(unprotectData(blob.data(), blob.size() - 1));
    EXPECT_FALSE(isProtectedBlob(secret, sizeof secret));
    EXPECT_FALSE(unprotectData(nullptr, 0));
}

TEST_F(DataProtectionTest, DamagedKeyFileIsNeverReplaced) {
    auto keyFile = device.path() / "system" / "protect.key";
    std::filesystem::create_directories(keyFile.parent_path());
    // Planted before anything is protected, so the first use of the key meets a file of five bytes
    // where 32 belong.
    std::ofstream(keyFile) << "short";
    DeviceRoot::use(device.path());
    const uint8_t secret[] = {9};
    // Failing is the right answer here. A new key written over the file would make data sealed
    // under the old one unreadable for good.
    EXPECT_TRUE(protectData(secret, 1).empty());
    EXPECT_EQ(std::filesystem::file_size(keyFile), 5u);
}

// Protects {7, 7} and writes the protected form to its output.
VELMORA_CHILD(ProtectAndHandOver) {
    const uint8_t s[] = {7, 7};
    auto blob = protectData(s, 2);
    // A short write counts as failure too, since a blob that lost its end cannot be opened.
    bool ok = !blob.empty() && ::write(STDOUT_FILENO, blob.data(), blob.size()) == static_cast<ssize_t>(blob.size());
    return ok ? 0 : 1;
}

TEST_F(DataProtectionTest, ProcessesCreatingTheKeyAgree) {
    // Both processes race to create the key; each protects, the other unprotects.
    auto child = velmora::test::ChildProcess::start("ProtectAndHandOver", {}, velmora::test::ChildIo::Piped);
    ASSERT_TRUE(child.started());
    const uint8_t mine[] = {1};
    // May run at the same moment as the child's protectData. Whichever process comes second has to
    // take the key the first one made.
    auto own = protectData(mine, 1);
    EXPECT_FALSE(own.empty());
    // Well above what the child sends: two bytes of data give 6 + 12 + 2 + 16 = 36.
    constexpr size_t kLongestBlob = 256;
    const std::string blob = child.readFromChild(kLongestBlob);
    velmora::test::ChildExit end = child.wait();
    EXPECT_TRUE(end.exitedWith(0)) << end;
    ASSERT_FALSE(blob.empty());
    auto theirs = unprotectData(reinterpret_cast<const uint8_t*>(blob.data()), blob.size());
    // Opens only if both processes sealed with the same key. Had each kept its own, this would
    // give no value.
    ASSERT_TRUE(theirs);
    EXPECT_EQ(*theirs, std::vector<uint8_t>({7, 7}));
}

TEST_F(DataProtectionTest, KeyFileOthersCanReachIsMadePrivateAgain) {
    const uint8_t secret[] = {3, 1, 4};
    auto blob = protectData(secret, sizeof secret);
    ASSERT_FALSE(blob.empty());
    auto keyFile = device.path() / "system" / "protect.key";
    // 0666 lets everyone read and write, 0644 lets everyone read, and 0620 lets the group write
    // without reading.
    for (mode_t loose : {mode_t{0666}, mode_t{0644}, mode_t{0620}}) {
        SCOPED_TRACE(loose);
        ASSERT_EQ(::chmod(keyFile.c_str(), loose), 0);
        DeviceRoot::use(device.path());  // read the key file again
        auto back = unprotectData(blob.data(), blob.size());
        ASSERT_TRUE(back);  // the same key: nothing protected is lost
        EXPECT_EQ(*back, std::vector<uint8_t>(secret, secret + sizeof secret));
        struct stat st {};
        ASSERT_EQ(::stat(keyFile.c_str(), &st), 0);
        // Nothing new was protected in this loop, so the mode is put right without waiting for the
        // next protectData.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

TEST_F(DataProtectionTest, KeyFileOfAnotherUserIsRefused) {
    // Giving a file to another user with chown takes root, so the case cannot be set up otherwise.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving the key file to another user needs root";
    }
    const uint8_t secret[] = {2, 7};
    auto blob = protectData(secret, sizeof secret);
    ASSERT_FALSE(blob.empty());
    auto keyFile = device.path() / "system" / "protect.key";
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(::chown(keyFile.c_str(), kNobody, kNobody), 0);
    DeviceRoot::use(device.path());
    // Capture starts after the setup, so the text searched below comes from the two refused calls.
    testing::internal::CaptureStderr();
    // Root can read the file whoever owns it, so this refusal has to come from looking at the
    // owner and not from a failed open.
    EXPECT_TRUE(protectData(secret, sizeof secret).empty());
    EXPECT_FALSE(unprotectData(blob.data(), blob.size()));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("belongs to another user"), std::string::npos) << said;
    struct stat st {};
    ASSERT_EQ(::stat(keyFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody) << "the key file is left as it was";
    // Still a whole key of 32 bytes: the refusal neither cut the file short nor wrote a new one
    // over it.
    EXPECT_EQ(std::filesystem::file_size(keyFile), 32u);
}
