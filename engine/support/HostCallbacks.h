#pragma once
// The callbacks through which the transport asks the widget for a
// connection, its credentials and the device's capabilities, and reports
// progress. The widget's side makes the one object of the process
// (WidgetHostCallbacks.h); the transport sees only this table. All slots run
// on the transport thread.

#include <cstdint>

namespace qvr {

struct CapabilityRecord;
struct HostCallbacks;
struct ce_handle;

inline constexpr int32_t kHostOk = 0;
inline constexpr int32_t kHostNoMemory = 1;
inline constexpr int32_t kHostNoWidget = -1;

struct HostCallbacksTable {
    // 0: raises event 9 with the URL; *proceed = 1 when the answer word is 1,
    // else 0. Returns 0.
    int32_t (*askConnection)(HostCallbacks* host, const char* url, uint8_t* proceed);
    // 1: a fresh handle holding the 40-byte credential; *length = 40.
    int32_t (*getPasswordDigest)(HostCallbacks* host, ce_handle** buffer, uint32_t* length);
    // 2: a fresh handle holding the user name and its NUL; *length = text length + 1.
    int32_t (*getUserName)(HostCallbacks* host, ce_handle** buffer, uint32_t* length);
    // 3: the device's capabilities (get_device_capabilities).
    int32_t (*getCapabilities)(HostCallbacks* host, CapabilityRecord* record);
    // 4: raises event 1; words (bytes so far, total and the two numbers of the
    // reply) count for phase 15 only.
    int32_t (*onProgress)(HostCallbacks* host, int32_t phase, const uint32_t* words);
    // 5: nothing.
    int32_t (*release)(HostCallbacks* host);
    // 6: hands the value to the widget's device-id setter.
    int32_t (*setDeviceIdPart)(HostCallbacks* host, uint32_t value);
};

struct HostCallbacks {
    const HostCallbacksTable* table;
};

}  // namespace qvr
