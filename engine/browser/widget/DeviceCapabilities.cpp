/*
 * Fills the caller's capability record from constants, an option mask and a byte table, and writes
 * nothing when there is no record.
 */
#include "engine/browser/widget/DeviceCapabilities.h"

#include <cstring>

namespace {
constexpr uint32_t kOptionMask = 15;
constexpr uint8_t kOptions[13] = {0x03, 0x30, 0x01, 0x00, 0x02, 0x00, 0x01, 0x00, 0x08, 0x01, 0x00, 0x01, 0x00};
}  // namespace

extern "C" int get_device_capabilities(qvr::CapabilityRecord* record) {
    if (!record) {
        return 0;
    }
    record->optionMask = kOptionMask;
    std::memcpy(record->c, kOptions, sizeof kOptions);
    return 1;
}
