#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/registry/RegistryCache.h"
#include "platform/registry/RegistryKey.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DeviceFixture.h"

using namespace plat;

namespace {

constexpr char16_t kKey[] = u"Software\\Velmora\\Installer";

// A cached registry value that counts how often it was read.
class CountedValue {
public:
    std::optional<DWORD> get() {
        return cache_.get([this] {
            ++reads;
            auto key = RegistryKey::open(Hive::CurrentUser, kKey);
            return key ? key->getDword(u"LanguageID") : std::nullopt;
        });
    }
    int reads = 0;

private:
    RegistryCache<std::optional<DWORD>> cache_;
};

void setLanguage(DWORD value) {
    auto key = RegistryKey::create(Hive::CurrentUser, kKey);
    ASSERT_TRUE(key);
    ASSERT_EQ(key->setDword(u"LanguageID", value), 0);
}

// Child entries: another program of the device writing or reading the value.
VELMORA_CHILD(SetLanguageFive) {
    auto key = RegistryKey::create(Hive::CurrentUser, kKey);
    return key && key->setDword(u"LanguageID", 5) == 0 ? 0 : 1;
}

VELMORA_CHILD(DeleteLanguageKey) { return RegistryKey::deleteKey(Hive::CurrentUser, kKey) == 0 ? 0 : 1; }

VELMORA_CHILD(ReadLanguageFour) {
    CountedValue value;
    return value.get() == 4u && value.get() == 4u && value.reads == 1 ? 0 : 1;
}

// Runs a child entry in another process (its own registry connection) and
// waits for it to succeed.
void inAnotherProcess(std::string_view entry) {
    velmora::test::ChildExit end = velmora::test::runChild(entry);
    ASSERT_TRUE(end.exitedWith(0)) << end;
}

}  // namespace

class RegistryCacheTest : public velmora::test::DeviceTest {};

TEST_F(RegistryCacheTest, AValueIsReadOnceWhileTheRegistryStaysTheSame) {
    setLanguage(2);
    CountedValue value;
    EXPECT_EQ(value.get(), 2u);
    EXPECT_EQ(value.get(), 2u);
    EXPECT_EQ(value.get(), 2u);
    EXPECT_EQ(value.reads, 1);
    // Reading other keys changes nothing either.
    EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, u"System\\Device"));
    EXPECT_EQ(value.get(), 2u);
    EXPECT_EQ(value.reads, 1);
}

TEST_F(RegistryCacheTest, AWriteOfThisProcessIsSeenAtOnce) {
    CountedValue value;
    EXPECT_EQ(value.get(), std::nullopt);
    setLanguage(3);
    EXPECT_EQ(value.get(), 3u);
    // Also a write elsewhere in the registry, and a write of the same value.
    ASSERT_TRUE(RegistryKey::create(Hive::LocalMachine, u"Other"));
    const int before = value.reads;
    EXPECT_EQ(value.get(), 3u);
    EXPECT_EQ(value.reads, before + 1);
    setLanguage(3);
    EXPECT_EQ(value.get(), 3u);
    EXPECT_EQ(value.reads, before + 2);
    auto key = RegistryKey::open(Hive::CurrentUser, kKey);
    ASSERT_TRUE(key);
    ASSERT_EQ(key->deleteValue(u"LanguageID"), 0);
    EXPECT_EQ(value.get(), std::nullopt);
}

TEST_F(RegistryCacheTest, AWriteOfAnotherProcessIsSeenAtOnce) {
    setLanguage(1);
    CountedValue value;
    EXPECT_EQ(value.get(), 1u);
    inAnotherProcess("SetLanguageFive");
    EXPECT_EQ(value.get(), 5u);
    inAnotherProcess("DeleteLanguageKey");
    EXPECT_EQ(value.get(), std::nullopt);
}

TEST_F(RegistryCacheTest, AChildProcessAndAnotherDeviceRootReadTheirOwn) {
    setLanguage(4);
    CountedValue value;
    EXPECT_EQ(value.get(), 4u);
    // Another process asks through its own connection and cache.
    inAnotherProcess("ReadLanguageFour");
    // Another device root has a registry of its own.
    velmora::test::TempDeviceRoot other;
    EXPECT_EQ(value.get(), std::nullopt);
    setLanguage(2);
    EXPECT_EQ(value.get(), 2u);
}
