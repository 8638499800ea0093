#pragma once
// The device identifier "DeviceID" of the Bit settings key: its low 26 bits
// are the device number, its top 6 bits a value that the transport reports.

#include <cstdint>

namespace qvrweb {

// The device number; 1 when none is stored or its bits are 0.
uint32_t ReadDeviceNumber();
// Stores the transport's 6-bit value (the engine calls it through
// ZorbWidCreateInfo). A missing identifier is written with device number 1.
void UpdateDeviceId(uint32_t value);

}  // namespace qvrweb
