#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/registry/RegistryCache.h"
#include "platform/registry/RegistryKey.h"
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

// Runs `write` in a child process (its own registry connection) and waits for it.
template <typename Write>
void inAnotherProcess(Write write) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        write();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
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
    inAnotherProcess([] {
        auto key = RegistryKey::create(Hive::CurrentUser, kKey);
        if (!key || key->setDword(u"LanguageID", 5) != 0)
            ::_exit(1);
    });
    EXPECT_EQ(value.get(), 5u);
    inAnotherProcess([] {
        if (RegistryKey::deleteKey(Hive::CurrentUser, kKey) != 0)
            ::_exit(1);
    });
    EXPECT_EQ(value.get(), std::nullopt);
}

TEST_F(RegistryCacheTest, AChildProcessAndAnotherDeviceRootReadTheirOwn) {
    setLanguage(4);
    CountedValue value;
    EXPECT_EQ(value.get(), 4u);
    // A forked child asks through its own connection and reads again.
    inAnotherProcess([&value] {
        const int before = value.reads;
        if (value.get() != 4u || value.reads != before + 1)
            ::_exit(1);
    });
    // Another device root has a registry of its own.
    velmora::test::TempDeviceRoot other;
    EXPECT_EQ(value.get(), std::nullopt);
    setLanguage(2);
    EXPECT_EQ(value.get(), 2u);
}
