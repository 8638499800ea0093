#pragma once
// The Connection Manager's "API ready" event: signalled once the service can
// take requests. Closing is dropping the object.

#include <cstdint>

namespace plat::connmgr {

class ApiReadyEvent {
public:
    // Waits at most `timeoutMs` of device time (platform/clock) for the event;
    // true when it is signalled.
    bool wait(uint32_t timeoutMs) const;

private:
    friend class ConnectionManager;
    ApiReadyEvent() = default;
};

}  // namespace plat::connmgr
