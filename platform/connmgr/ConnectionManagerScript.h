#pragma once
// Drives the device's Connection Manager for tests and tools: whether the
// service is ready, how requests behave, and what became of them. The
// settings live in the device's shared state, so they reach every process.

#include <vector>

#include "platform/connmgr/ConnectionTable.h"

namespace plat::connmgr {

class ConnectionManagerScript {
public:
    static void setReadiness(ApiReadiness readiness);
    // The behaviour of connections requested from now on.
    static void setConnectionScript(const ConnectionScript& script);
    // The result of the next requests (S_OK: they are granted).
    static void setEstablishResult(HRESULT result);
    // Gives one request new statuses to report; false for an unknown handle.
    static bool setStatuses(HCONNECTION connection, const std::vector<DWORD>& statuses);

    static std::vector<ConnectionRow> connections();
    static std::vector<ReleaseRecord> releases();
};

}  // namespace plat::connmgr
