/*
 * Answers questions about the running program, the time and the device. executablePath() prefers a
 * path given to setExecutablePath(), then the device path of the host executable, then one built
 * from its file name. The time functions read the host clocks, and only fileTimeNow() lets a
 * virtual calendar replace the reading. The identity comes from the registry through a cache, and
 * defaultPrimaryLanguage() is derived from it.
 */
#include "platform/process/Process.h"

#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/clock/DeviceClock.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/registry/RegistryCache.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"

namespace fs = std::filesystem;

namespace plat {

namespace {

// Holds the path set by setExecutablePath(); `chosen` stays empty until then, and the mutex guards
// each access to it.
struct ExecutableState {
    std::mutex mutex;
    std::optional<std::u16string> chosen;
};

ExecutableState& executableState() {
    static ExecutableState s;
    return s;
}

SystemTime systemTimeFrom(const struct tm& t, long nanoseconds) {
    SystemTime st;
    st.year = static_cast<WORD>(t.tm_year + 1900);
    st.month = static_cast<WORD>(t.tm_mon + 1);
    st.dayOfWeek = static_cast<WORD>(t.tm_wday);
    st.day = static_cast<WORD>(t.tm_mday);
    st.hour = static_cast<WORD>(t.tm_hour);
    st.minute = static_cast<WORD>(t.tm_min);
    // tm_sec can be 60 during a leap second; it is reported as 59 to stay within the usual range.
    st.second = static_cast<WORD>(t.tm_sec > 59 ? 59 : t.tm_sec);
    st.milliseconds = static_cast<WORD>(nanoseconds / 1000000);
    return st;
}

}  // namespace

std::u16string executablePath() {
    ExecutableState& s = executableState();
    {
        std::lock_guard lock(s.mutex);
        if (s.chosen) {
            return *s.chosen;
        }
    }
    std::error_code ec;
    fs::path host = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // A program installed on the device is known by its device path.
        std::u16string device = devicePathFor(host);
        // An empty result or the bare root names no program, so both fall through to the made-up
        // path.
        if (!device.empty() && device != u"\\") {
            return device;
        }
    }
    // A host binary "chooser" becomes "\Program Files\Velmora\chooser.exe"; if the link cannot be
    // read, the name is "program.exe". An existing ".exe" in any case is not doubled.
    std::u16string name = ec ? std::u16string(u"program") : utf8ToWide(host.filename().string());
    if (!wideEndsWithNoCase(name, u".exe")) {
        name += u".exe";
    }
    return u"\\Program Files\\Velmora\\" + name;
}

void setExecutablePath(std::u16string devicePath) {
    ExecutableState& s = executableState();
    std::lock_guard lock(s.mutex);
    s.chosen = std::move(devicePath);
}

DWORD processId() { return static_cast<DWORD>(::getpid()); }

SystemTime localTime() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct tm t {};
    ::localtime_r(&now.tv_sec, &t);
    return systemTimeFrom(t, now.tv_nsec);
}

SystemTime utcTime() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct tm t {};
    ::gmtime_r(&now.tv_sec, &t);
    return systemTimeFrom(t, now.tv_nsec);
}

FILETIME fileTimeNow() {
    // Seconds between 1601-01-01 and 1970-01-01.
    constexpr uint64_t kEpochDifference = 11644473600ULL;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Counts 100 ns units since 1601, so the start of 1970 is 116444736000000000.
    uint64_t ticks =
        (static_cast<uint64_t>(now.tv_sec) + kEpochDifference) * 10000000ULL + static_cast<uint64_t>(now.tv_nsec) / 100;
    int64_t virtualMs = DeviceClock::virtualCalendarMs();  // a test's virtual clock
    // A negative value leaves the host time in place. Milliseconds are scaled by 10000 to reach
    // the same 100 ns units.
    if (virtualMs >= 0) {
        ticks = (static_cast<uint64_t>(virtualMs) + kEpochDifference * 1000ULL) * 10000ULL;
    }
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

uint32_t tickCount() {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days. Intervals
    // must be computed by unsigned subtraction.
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000 +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000);
}

namespace {

DeviceIdentity readDeviceIdentity() {
    DeviceIdentity id;
    // These defaults survive when the key or the matching value is missing.
    id.platformType = u"PocketPC";
    id.oemInfo = u"Pocket PC";
    auto key = RegistryKey::open(Hive::LocalMachine, u"System\\Device");
    if (!key) {
        return id;
    }
    RegValue v;
    // The raw query separates a missing value, which keeps the default, from one of the wrong
    // type, which empties the text.
    if (key->query(u"Platform", &v) == 0) {
        // A Platform value that is not text makes the platform query fail.
        auto text = key->getString(u"Platform");
        id.platformType = text ? *text : std::u16string();
    }
    if (auto text = key->getString(u"OEMInfo"))
        id.oemInfo = *text;
    if (auto major = key->getDword(u"OSMajor"))
        id.osMajor = *major;
    if (auto minor = key->getDword(u"OSMinor"))
        id.osMinor = *minor;
    if (auto lcid = key->getDword(u"LCID"))
        id.lcid = *lcid;
    return id;
}

}  // namespace

DeviceIdentity deviceIdentity() {
    // Asked on every string load (for the language); read again only after
    // the registry changed.
    static auto* kept = new RegistryCache<DeviceIdentity>();
    return kept->get(readDeviceIdentity);
}

// The low ten bits hold the primary language: 0x0409 & 0x3FF is 0x009.
DWORD defaultPrimaryLanguage() { return deviceIdentity().lcid & 0x3FF; }

}  // namespace plat
