#pragma once
// The transport settings a widget reads and writes through bxtiSetProperties
// and bxtiGetProperties, and the session settings behind them. Both
// directions are pure mappings under a mask; the session applies them under
// its lock.

#include <cstdint>

#include "engine/transport/ReplyLimits.h"
#include "engine/transport/network.h"
#include "engine/transport/vosk.h"

namespace qvr {

// Session option bits.
inline constexpr uint32_t kOptionTunnel = 0x1;           // HTTP framing
inline constexpr uint32_t kOptionDigestExtension = 0x2;  // request extension field 2
inline constexpr uint32_t kOptionAlwaysEncrypt = 0x4;
inline constexpr uint32_t kOptionLastEncrypted = 0x8;  // the last request or reply was encrypted

// Flag word: bits 0-7 the flag byte of the next request, bits 8-11 the
// session flags of header bytes 12-13 (bit 11 = new session).
inline constexpr uint32_t kFlagByteMask = 0xFF;
inline constexpr uint32_t kSessionFlagsShift = 8;
inline constexpr uint32_t kSessionFlagsMask = 0xF00;
inline constexpr uint32_t kNewSessionFlag = 0x800;
// Flag byte bits the settings touch.
inline constexpr uint32_t kFlagByteEncrypted = 0x80;
inline constexpr uint32_t kFlagByteAlgorithmBits = 0x60;
inline constexpr uint32_t kFlagByteAlgorithmDesx = 0x20;  // algorithm 1 in bits 5-6
inline constexpr uint32_t kFlagByteCompressed = 0x10;
inline constexpr uint32_t kFlagByteMethodBits = 0x0C;
inline constexpr uint32_t kFlagByteMethodZlib = 0x04;  // method 1 in bits 2-3

struct SessionSettings {
    uint32_t options = kOptionTunnel;
    uint32_t flagWord = kNewSessionFlag | kNewSessionFlagByte;
    HostTarget postHost;     // named in the HTTP request line
    HostTarget connectHost;  // the TCP peer
    uint32_t timeoutSeconds = 0;
    uint16_t deviceId = 0;  // low 12 bits go to the request header
    ReplyLimits limits;     // the bounds of every reply
};

// The exported property record.
struct TransportProperties {
    uint32_t options = 0;  // bit 0 digest extension, 1 Tunnel, 2 AlwaysEncrypt, 3-6 session flags (read only)
    uint32_t crypto = 0;   // bit 0 encrypt, 1-7 algorithm (read only), 8 compress, 9 always 1 (read only)
    HostTarget postHost;
    HostTarget connectHost;
    uint32_t timeoutSeconds = 0;
    uint16_t deviceId = 0;
    // After the fields above, so that records of callers that never ask for
    // these bits keep their layout.
    uint32_t replyLimitBytes = 0;  // bytes of one reply; 0 sets the default (16 MB)
    uint32_t progressBytes = 0;    // the least bytes in every progress window; 0 = no bound
    uint32_t progressSeconds = 0;  // the progress window; 0 = no bound
    uint32_t replyPackets = 0;     // packets of one reply; 0 sets the default (4096)
    uint32_t replySeconds = 0;     // seconds one reply may take from its first byte; 0 sets the default (600)
};

enum TransportPropertyMask : uint32_t {
    kPropertyDigestExtension = 0x1,
    kPropertyTunnel = 0x2,
    kPropertyAlwaysEncrypt = 0x4,
    kPropertySessionFlags = 0x8,  // read only
    kPropertyEncrypt = 0x10,
    kPropertyCompress = 0x20,
    kPropertyPostHost = 0x40,
    kPropertyConnectHost = 0x80,
    kPropertyTimeout = 0x100,
    kPropertyDeviceId = 0x400,
    kPropertyReplyLimit = 0x800,    // replyLimitBytes
    kPropertyProgress = 0x1000,     // progressBytes and progressSeconds
    kPropertyReplyBounds = 0x2000,  // replyPackets and replySeconds
};

// The algorithm id the transport supports (DES-X in CFB mode).
inline constexpr uint32_t kSupportedAlgorithm = 1;

// Writes the masked properties into the settings. Host texts are cut to 63
// characters so that they always end with a NUL.
void ApplyTransportProperties(SessionSettings* settings, uint32_t mask, const TransportProperties& properties);
// Fills the masked properties from the settings; bits of the record outside
// the mask are left as they are.
void ReadTransportProperties(const SessionSettings& settings, uint32_t mask, TransportProperties* properties);

// A copy of a host target whose text is sure to end within its field.
HostTarget TerminatedHostTarget(const HostTarget& target);

}  // namespace qvr
