#pragma once
// The callbacks through which the transport asks the widget for a
// connection, its credentials and the device's capabilities, and reports
// progress. There is one object in the process (a process has at most one
// widget); it refers to the widget attached to it, and answers with a
// failure (or does nothing) while no widget is attached. All slots run on the
// transport thread.

#include <cstdint>

#include "engine/transport/ce_handle.h"
#include "engine/transport/extension.h"

namespace qvr {

struct HostCallbacks;
struct WidgetInstance;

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

// Attaches the widget to the process's object and returns the object.
HostCallbacks* HostCallbacksAttach(WidgetInstance* instance);
// Detaches the widget when it is the attached one. A callback takes what it
// needs from the widget under the object's lock and calls the event proc
// after releasing it, so the widget can go while a callback runs.
void HostCallbacksDetach(WidgetInstance* instance);

}  // namespace qvr
