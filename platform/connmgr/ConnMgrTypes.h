#pragma once
// Records, values and handles of the device's Connection Manager, with the
// numbers that the suite's code depends on.

#include <cstdint>

#include "platform/Types.h"
#include "platform/connmgr/Guid.h"
#include "platform/ui/WindowTypes.h"

namespace plat::connmgr {

// A connection request of the Connection Manager. 0 names no connection.
// The value is the same in every process of the device, so one process can
// release a connection that another requested.
using HCONNECTION = uint32_t;

// Which optional fields of a ConnectionRequest are given.
inline constexpr DWORD kParamDestination = 0x1;
inline constexpr DWORD kParamMaxCost = 0x2;
inline constexpr DWORD kParamMinReceiveBandwidth = 0x4;
inline constexpr DWORD kParamMaxLatency = 0x8;

// Request priorities.
inline constexpr DWORD kPriorityUserInteractive = 0x8000;
inline constexpr DWORD kPriorityBackground = 0x0001;

// Connection status values.
inline constexpr DWORD kStatusUnknown = 0x00;
inline constexpr DWORD kStatusConnected = 0x10;
inline constexpr DWORD kStatusDisconnected = 0x20;
inline constexpr DWORD kStatusConnectionFailed = 0x21;
inline constexpr DWORD kStatusWaitingConnection = 0x40;

// A request for a connection to a destination network (the device's
// connection-info record; `size` holds sizeof(ConnectionRequest)).
struct ConnectionRequest {
    DWORD size = sizeof(ConnectionRequest);
    DWORD params = 0;
    DWORD flags = 0;
    DWORD priority = 0;
    BOOL exclusive = FALSE;
    BOOL disabled = FALSE;
    Guid destination;
    HWND notifyWindow = nullptr;
    UINT notifyMessage = 0;
    LPARAM notifyParam = 0;
    DWORD maxCost = 0;
    DWORD minReceiveBandwidth = 0;
    DWORD maxLatencyMs = 0;
};

// One destination network as the enumeration reports it.
struct DestinationInfo {
    Guid guid;
    char16_t description[128] = {};
};

}  // namespace plat::connmgr
