/*
 * Checks what a program can ask about itself and its device: executable path, process id, clocks
 * and device identity. The clocks are compared with the host's own, and the identity is read first
 * with nothing set by the test and again after values were written to the registry.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>

#include "platform/process/Process.h"
#include "platform/registry/RegistryKey.h"
#include "tests/support/DeviceFixture.h"

using namespace plat;

class ProcessTest : public velmora::test::DeviceTest {};

TEST_F(ProcessTest, ExecutablePathDefaultsToTheSuiteFolderAndCanBeSet) {
    std::u16string path = executablePath();
    EXPECT_EQ(path, u"\\Program Files\\Velmora\\platform_process_test.exe");
    setExecutablePath(u"\\Program Files\\Velmora\\chooser.exe");
    EXPECT_EQ(executablePath(), u"\\Program Files\\Velmora\\chooser.exe");
    EXPECT_EQ(processId(), static_cast<DWORD>(::getpid()));
}

TEST_F(ProcessTest, ClocksAgreeWithTheHost) {
    // The host clock is read before and after, so the file time must fall between the two however
    // slowly the test runs.
    time_t before = ::time(nullptr);
    SystemTime utc = utcTime();
    FILETIME ft = fileTimeNow();
    time_t after = ::time(nullptr);
    struct tm t {};
    ::gmtime_r(&before, &t);
    // struct tm counts years from 1900 and months from 0, SystemTime gives the full year and
    // months from 1. Both number the weekdays from Sunday as 0.
    EXPECT_EQ(utc.year, t.tm_year + 1900);
    EXPECT_EQ(utc.month, t.tm_mon + 1);
    EXPECT_EQ(utc.dayOfWeek, t.tm_wday);
    EXPECT_LT(utc.milliseconds, 1000);
    // A FILETIME counts steps of 100 ns since 1601. Ten million make a second, and 11644473600
    // seconds lie between 1601 and 1970, so tick 116444736000000000 is Unix time 0.
    uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    int64_t unixSeconds = static_cast<int64_t>(ticks / 10000000ULL) - 11644473600LL;
    EXPECT_GE(unixSeconds, before);
    EXPECT_LE(unixSeconds, after);
    SystemTime local = localTime();
    EXPECT_GE(local.year, 2020);
    uint32_t a = tickCount();
    uint32_t b = tickCount();
    // The unsigned difference stays right if the counter wraps between the readings: from
    // 0xFFFFFFFF to 4 it is 5.
    EXPECT_LE(b - a, 1000u);
}

TEST_F(ProcessTest, DeviceIdentityComesFromTheRegistryWithDefaults) {
    DeviceIdentity id = deviceIdentity();
    EXPECT_EQ(id.platformType, u"PocketPC");
    EXPECT_EQ(id.osMajor, 4u);
    EXPECT_EQ(id.osMinor, 20u);
    EXPECT_EQ(id.lcid, 0x0409u);
    // The primary language is the low ten bits of the LCID: 0x0409 gives 0x09, and 0x0413 below
    // gives 0x13.
    EXPECT_EQ(defaultPrimaryLanguage(), 0x09u);

    auto key = RegistryKey::create(Hive::LocalMachine, u"System\\Device");
    ASSERT_TRUE(key);
    key->setString(u"Platform", u"Palm PC2");
    key->setDword(u"OSMajor", 3);
    key->setDword(u"OSMinor", 0);
    key->setString(u"OEMInfo", u"Maker Model 1");
    key->setDword(u"LCID", 0x0413);
    id = deviceIdentity();
    EXPECT_EQ(id.platformType, u"Palm PC2");
    EXPECT_EQ(id.osMajor, 3u);
    EXPECT_EQ(id.osMinor, 0u);
    EXPECT_EQ(id.oemInfo, u"Maker Model 1");
    EXPECT_EQ(defaultPrimaryLanguage(), 0x13u);

    // A Platform value that is not text: the platform query fails.
    key->setDword(u"Platform", 1);
    // Empty and not "PocketPC": the default replaces a missing value, not one of the wrong type.
    EXPECT_EQ(deviceIdentity().platformType, u"");
}
