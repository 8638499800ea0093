/*
 * Answers what device this is from the platform type, the system's major version and the telephony
 * line names, keeping two of the answers in atomics. Both cached queries first make sure that a
 * device root hook is registered, which sets the caches back to unknown so that the next call asks
 * again. GetPDATypeString combines the two; IsDialerInstalled reads the registry at each call.
 */
#include "core/services/DeviceType.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>

#include "core/services/Log.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/process/Process.h"
#include "platform/registry/RegistryKey.h"
#include "platform/telephony/TelephonyConfig.h"
#include "platform/text/WideText.h"

namespace {

constexpr size_t kPlatformTypeChars = 40;
constexpr size_t kOemInfoChars = 40;

std::atomic<DWORD> g_ppcType{kPPCUnknown};
std::atomic<int> g_isOperatorPhone{-1};  // -1 not asked yet
std::once_flag g_hookOnce;

void forgetDevice() {
    g_ppcType = kPPCUnknown;
    g_isOperatorPhone = -1;
}

void watchDeviceRoot() {
    std::call_once(g_hookOnce, [] { plat::DeviceRoot::addResetHook(&forgetDevice); });
}

}  // namespace

DWORD QVRGetPPCType() {
    watchDeviceRoot();
    // Copied once, so that a reset by forgetDevice between the test and the return cannot change
    // the answer.
    DWORD known = g_ppcType;
    if (known != kPPCUnknown) {
        return known;
    }
    plat::DeviceIdentity identity = plat::deviceIdentity();
    if (identity.platformType.empty()) {
        return kPPCUnknown;
    }
    std::u16string platform = identity.platformType.substr(0, kPlatformTypeChars);
    // An unrecognised platform stays kPPCUnknown, which is also the "not asked" mark, so it is
    // looked up again next time.
    DWORD type = kPPCUnknown;
    if (platform == u"Palm PC2") {
        type = kPPC2000;
    } else if (platform == u"PocketPC") {
        // PocketPC with major version 3 is kPPC2002, with 4 or 5 kPPC2003.
        type = identity.osMajor < 4 ? kPPC2002 : kPPC2003;
    }
    g_ppcType = type;
    return type;
}

BOOL isNOrbitaSP() {
    LogScope scope(u"isNOrbitaSP");
    watchDeviceRoot();
    int known = g_isOperatorPhone;
    if (known == -1) {
        auto lines = plat::telephonyLineNames();
        known = std::find(lines.begin(), lines.end(), u"Cellular Line") != lines.end() ? 1 : 0;
        g_isOperatorPhone = known;
        GetLog()->LogPrintf(u"sphone: %d", known);
    } else {
        GetLog()->LogPrintf(u"was here before: %d", known);
    }
    return known == 1 ? TRUE : FALSE;
}

void GetPDATypeString(WCHAR* text, size_t capacity) {
    if (!text || capacity == 0) {
        return;
    }
    std::u16string result;
    if (isNOrbitaSP()) {
        result = u"smartphone";
    } else {
        DWORD type = QVRGetPPCType();
        // kPPC2000 and kPPCUnknown both give "PPC". The OEM text follows without a separator: "X1"
        // on a PocketPC gives "2002X1".
        result = type == kPPC2002 || type == kPPC2003 ? u"2002" : u"PPC";
        result += plat::deviceIdentity().oemInfo.substr(0, kOemInfoChars);
    }
    plat::copyToField(text, capacity, result);
}

BOOL IsDialerInstalled() {
    auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, u"SOFTWARE\\Apps\\Brakton Tavo Phone");
    if (!key) {
        return FALSE;
    }
    plat::RegValue value;
    // Only the presence of the value counts; its content is not looked at.
    return key->query(u"InstlDir", &value) == 0 ? TRUE : FALSE;
}
