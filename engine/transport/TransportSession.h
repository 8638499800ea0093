#pragma once
// One widget's transport session: the proxy addresses and protocol options,
// the session key and the id the proxy gave, the widget's host callbacks and
// the resolved proxy connection. Reference-counted: the widget holds one
// reference and every request slot that refers to the session another.
//
// `lock` guards every field below it that can change (settings, key, id,
// connection); the creation values and the host callbacks never change.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/support/HostCallbacks.h"
#include "engine/transport/TransportProperties.h"
#include "engine/transport/ce_handle.h"
#include "engine/transport/network.h"

namespace qvr {

struct TransportSession {
    std::mutex lock;
    uint8_t application = 0;         // header byte 1 (the widget passes 1)
    uint8_t applicationVersion = 0;  // header byte 2 (the widget passes 66)
    uint16_t screenWidth = 0;
    uint16_t screenHeight = 0;
    HostCallbacks* host = nullptr;  // released when the session dies

    SessionSettings settings;
    ce_handle* sessionKey = nullptr;  // 16 bytes of key material
    uint16_t sessionId = 0;           // 0x0000 = none yet; 0xFFFF is reserved
    TransportConnection* connection = nullptr;
    std::atomic<uint32_t> references{1};
};

inline constexpr uint16_t kNoSessionId = 0x0000;
inline constexpr uint16_t kReservedSessionId = 0xFFFF;

void SessionAddRef(TransportSession* session);

// Ends an exchange: tells the host the top 6 bits of a real session id,
// closes the socket (the connection record stays) and reports busy end.
// The caller passes the session id it read under the session lock.
void EndExchange(TransportSession* session, TransportConnection* connection, uint16_t sessionId);

// Reports a progress phase to the widget; the words go along for the
// receiving phase only.
void ReportProgress(TransportSession* session, int phase, const uint32_t* words = nullptr);

}  // namespace qvr
