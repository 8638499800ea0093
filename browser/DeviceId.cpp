/*
 * Reads and updates one registry DWORD that packs two values, masking and shifting so that a
 * change of the upper one keeps the lower.
 */
#include "browser/DeviceId.h"

#include "browser/SettingsKeys.h"
#include "platform/registry/RegistryKey.h"

namespace qvrweb {

namespace {

constexpr uint32_t kNumberMask = (1u << 26) - 1;
constexpr int kValueShift = 26;

}  // namespace

uint32_t ReadDeviceNumber() {
    auto key = plat::RegistryKey::create(plat::Hive::CurrentUser, kSettingsBitKey);
    const uint32_t number = key ? key->getDword(u"DeviceID").value_or(0) & kNumberMask : 0;
    return number != 0 ? number : 1;
}

void UpdateDeviceId(uint32_t value) {
    auto key = plat::RegistryKey::create(plat::Hive::CurrentUser, kSettingsBitKey);
    if (!key) {
        return;
    }
    const auto stored = key->getDword(u"DeviceID");
    if (!stored) {
        // For example, value 5 is stored as 5 * 2^26 + 1 = 335544321.
        key->setDword(u"DeviceID", (value << kValueShift) | 1u);
        return;
    }
    // A value of 0 never replaces a stored one, and an unchanged value causes no write.
    if (value != 0 && value != (*stored >> kValueShift)) {
        key->setDword(u"DeviceID", (value << kValueShift) | (*stored & kNumberMask));
    }
}

}  // namespace qvrweb
