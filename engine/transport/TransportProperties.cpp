/*
 * Translates between the property record a widget passes and the bits and fields the session
 * keeps, one masked property at a time. Applying and reading mirror each other except for values
 * the widget cannot choose: the algorithm is fixed, and the session flags can only be read.
 * Neither direction takes a lock or reports an error.
 */
#include "engine/transport/TransportProperties.h"

#include <cstring>

namespace qvr {

namespace {

// Record bits.
constexpr uint32_t kRecordDigestExtension = 0x1;
constexpr uint32_t kRecordTunnel = 0x2;
constexpr uint32_t kRecordAlwaysEncrypt = 0x4;
constexpr uint32_t kRecordSessionFlagsShift = 3;
constexpr uint32_t kRecordSessionFlags = 0xF << kRecordSessionFlagsShift;
constexpr uint32_t kCryptoEncrypt = 0x1;
constexpr uint32_t kCryptoAlgorithmShift = 1;
constexpr uint32_t kCryptoAlgorithm = 0x7F << kCryptoAlgorithmShift;
constexpr uint32_t kCryptoCompress = 0x100;
constexpr uint32_t kCryptoAlwaysOne = 0x200;

// Sets the target bit if any bit of fromBit is set, otherwise clears it; a fromBit of two bits
// thus acts as an "or".
void copyBit(uint32_t* to, uint32_t toBit, uint32_t from, uint32_t fromBit) {
    *to = (from & fromBit) ? (*to | toBit) : (*to & ~toBit);
}

}  // namespace

HostTarget TerminatedHostTarget(const HostTarget& target) {
    HostTarget out;
    out.port = target.port;
    // Copies all but the last byte and puts a NUL there, so a text that fills the whole field
    // loses its last character.
    std::memcpy(out.host, target.host, sizeof out.host - 1);
    out.host[sizeof out.host - 1] = '\0';
    return out;
}

void ApplyTransportProperties(SessionSettings* s, uint32_t mask, const TransportProperties& p) {
    if (mask & kPropertyDigestExtension) {
        copyBit(&s->options, kOptionDigestExtension, p.options, kRecordDigestExtension);
    }
    if (mask & kPropertyTunnel) {
        copyBit(&s->options, kOptionTunnel, p.options, kRecordTunnel);
    }
    if (mask & kPropertyAlwaysEncrypt) {
        copyBit(&s->options, kOptionAlwaysEncrypt, p.options, kRecordAlwaysEncrypt);
    }
    if (mask & kPropertyEncrypt) {
        copyBit(&s->flagWord, kFlagByteEncrypted, p.crypto, kCryptoEncrypt);
        // The algorithm bits of the record are ignored. They are set even when encryption is
        // switched off, because a request forced to be encrypted later counts as encrypted only
        // with them: 0x80 and 0x20 together.
        s->flagWord = (s->flagWord & ~kFlagByteAlgorithmBits) | kFlagByteAlgorithmDesx;
    }
    if (mask & kPropertyCompress) {
        // The method is fixed as well; with compression on, the flag byte gains 0x10 and 0x04.
        s->flagWord = (s->flagWord & ~kFlagByteMethodBits) | kFlagByteMethodZlib;
        copyBit(&s->flagWord, kFlagByteCompressed, p.crypto, kCryptoCompress);
    }
    if (mask & kPropertyPostHost) {
        s->postHost = TerminatedHostTarget(p.postHost);
    }
    if (mask & kPropertyConnectHost) {
        s->connectHost = TerminatedHostTarget(p.connectHost);
    }
    if (mask & kPropertyTimeout) {
        s->timeoutSeconds = p.timeoutSeconds;
    }
    if (mask & kPropertyDeviceId) {
        // Stored in full; the cut to 12 bits happens when the request header is built.
        s->deviceId = p.deviceId;
    }
    if (mask & kPropertyReplyLimit) {
        // Zero selects the default here, so the stored limit is never 0.
        s->limits.replyLimitBytes = p.replyLimitBytes ? p.replyLimitBytes : kDefaultReplyLimitBytes;
    }
    if (mask & kPropertyProgress) {
        // Zero is kept as it is, since for these two it means no bound.
        s->limits.progressBytes = p.progressBytes;
        s->limits.progressSeconds = p.progressSeconds;
    }
    if (mask & kPropertyReplyBounds) {
        s->limits.replyPackets = p.replyPackets ? p.replyPackets : kDefaultReplyPackets;
        s->limits.replySeconds = p.replySeconds ? p.replySeconds : kDefaultReplySeconds;
    }
}

void ReadTransportProperties(const SessionSettings& s, uint32_t mask, TransportProperties* p) {
    if (mask & kPropertyDigestExtension) {
        copyBit(&p->options, kRecordDigestExtension, s.options, kOptionDigestExtension);
    }
    if (mask & kPropertyTunnel) {
        copyBit(&p->options, kRecordTunnel, s.options, kOptionTunnel);
    }
    if (mask & kPropertyAlwaysEncrypt) {
        // Reads as set when the option is on or the last request or reply was encrypted.
        copyBit(&p->options, kRecordAlwaysEncrypt, s.options, kOptionAlwaysEncrypt | kOptionLastEncrypted);
    }
    if (mask & kPropertySessionFlags) {
        // Moves the flags from bits 8-11 to bits 3-6: 0x800 becomes 8 and then 0x40 in the record.
        uint32_t flags = (s.flagWord & kSessionFlagsMask) >> kSessionFlagsShift;
        p->options = (p->options & ~kRecordSessionFlags) | (flags << kRecordSessionFlagsShift);
    }
    if (mask & kPropertyEncrypt) {
        copyBit(&p->crypto, kCryptoEncrypt, s.flagWord, kFlagByteEncrypted);
        // Algorithm 1 lands in bit 1, so an encrypting session reads as 3 in the low byte.
        p->crypto = (p->crypto & ~kCryptoAlgorithm) | (kSupportedAlgorithm << kCryptoAlgorithmShift);
    }
    if (mask & kPropertyCompress) {
        copyBit(&p->crypto, kCryptoCompress, s.flagWord, kFlagByteCompressed);
        p->crypto |= kCryptoAlwaysOne;
    }
    if (mask & kPropertyPostHost) {
        p->postHost = s.postHost;
    }
    if (mask & kPropertyConnectHost) {
        p->connectHost = s.connectHost;
    }
    if (mask & kPropertyTimeout) {
        p->timeoutSeconds = s.timeoutSeconds;
    }
    if (mask & kPropertyDeviceId) {
        p->deviceId = s.deviceId;
    }
    if (mask & kPropertyReplyLimit) {
        // Shows the limit in force, so a caller that wrote 0 reads back the default.
        p->replyLimitBytes = s.limits.replyLimitBytes;
    }
    if (mask & kPropertyProgress) {
        p->progressBytes = s.limits.progressBytes;
        p->progressSeconds = s.limits.progressSeconds;
    }
    if (mask & kPropertyReplyBounds) {
        p->replyPackets = s.limits.replyPackets;
        p->replySeconds = s.limits.replySeconds;
    }
}

}  // namespace qvr
