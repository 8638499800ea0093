/*
 * Carries one request over the proxy connection and brings back its reply packets, trying again
 * with fresh buffers when the outcome allows it. Each try copies the session settings, then opens,
 * sends and receives in that order. Receiving hands completed packets to completePacket, which
 * decodes them, writes the session id, flags and key back to the session and delivers the reply;
 * the next try reads those values again. Settings, session id and key are touched under the
 * session lock, which is not held across network or host calls.
 */
#include "engine/transport/TransportExchange.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/transport/TransportDiagnostics.h"
#include "engine/transport/TransportResult.h"
#include "engine/transport/TransportSession.h"
#include "engine/transport/extension.h"
#include "engine/transport/pintf.h"

namespace qvr {

namespace {

// A packet whose application byte is this one is the request's reply.
constexpr uint8_t kReplyApplication = 1;
// Algorithm bits 3 in a reply without payload ask to send the request again.
constexpr uint8_t kAlgorithmSendAgain = 3;

int outOfMemory() {
    TraceOutOfMemory(u"bxti");
    return kResultNoMemory;
}

// A part that is absent has a null handle and counts as length 0.
uint32_t lengthOf(const ce_handle* handle) { return handle ? handle->length : 0; }

// The user name the host gives: its text, or empty when there is none.
// false when the host could not answer.
bool askUserName(HostCallbacks* host, std::string* name) {
    ce_handle* buffer = nullptr;
    uint32_t length = 0;
    const int32_t rc = host->table->getUserName(host, &buffer, &length);
    if (rc == 0 && buffer) {
        // The text ends at the shorter of the two lengths or at the first NUL, so the host need
        // not terminate it.
        const uint32_t within = std::min(length, buffer->length);
        name->assign(reinterpret_cast<const char*>(buffer->data),
                     strnlen(reinterpret_cast<const char*>(buffer->data), within));
    }
    // Freed on every path, since the host may have set a buffer even when it reports failure.
    ce_handle_free(&buffer);
    return rc == 0;
}

}  // namespace

TransportExchange::TransportExchange(RequestSlot* slot) : slot_(slot), session_(slot->session.get()) {}

bool TransportExchange::running() const { return SlotRunning(slot_); }

// A plain function with a context pointer, so that the packet reader and writer can call it; the
// context is the exchange itself.
void TransportExchange::progress(void* context, int phase, const uint32_t* words) {
    ReportProgress(static_cast<TransportExchange*>(context)->session_, phase, words);
}

ce_handle* TransportExchange::copySessionKey() {
    // Copying under the lock lets the caller work with the key for as long as it needs while
    // completePacket may swap the session's own key. The caller frees the copy.
    std::lock_guard guard(session_->lock);
    const ce_handle* key = session_->sessionKey;
    return key ? ce_handle_dup(key->data, key->length) : nullptr;
}

int TransportExchange::run() {
    int result = kResultOk;
    for (int attempt = 0; attempt < kMaxAttempts && running(); ++attempt) {
        // A new try starts from nothing: the old exchange is ended first, then the packet parts
        // and both parsers are cleared, or leftovers of the last reply would mix with the next
        // one.
        if (attempt > 0) {
            end();
            FreePacketParts(&slot_->parts, kPartsAll);
            ReplyParserReset(&slot_->replyParser);
            HttpReplyHeaderReset(&slot_->httpParser);
            result = kResultOk;
        }
        // Copied anew for each try, so that the new-session flag cleared below is already gone
        // from the next request.
        SessionSettings settings;
        {
            std::lock_guard guard(session_->lock);
            settings = session_->settings;
        }
        result = open();
        if (result != kResultOk || !running()) {
            break;
        }
        result = send(settings);
        if (result != kResultOk || !running()) {
            break;
        }
        result = receive(settings);
        // The reply brought a key that completePacket has already stored. The next try uses it and
        // no longer asks for a new session.
        if (result == kResultNewSessionKey) {
            std::lock_guard guard(session_->lock);
            session_->settings.flagWord &= ~kNewSessionFlag;
        } else if (result != kResultSendAgain && result != kResultWaitFailed) {
            // Any other result, success included, is final. After the third try even a result that
            // asks for another one is returned as it is.
            break;
        }
    }
    // Also reached after a failed open or a cancel, so the last try is ended here whatever its
    // outcome.
    end();
    return result;
}

int TransportExchange::open() {
    ReportProgress(session_, kPhaseBusyStart);
    if (ConnectionOpen(slot_->connection) != kResultOk) {
        return kResultNetworkStart;
    }
    return kResultOk;
}

void TransportExchange::end() {
    uint16_t sessionId = 0;
    {
        // The id is read now because a reply may have changed it since the request went out; the
        // lock is dropped before the call below.
        std::lock_guard guard(session_->lock);
        sessionId = session_->sessionId;
    }
    EndExchange(session_, slot_->connection, sessionId);
}

int TransportExchange::send(const SessionSettings& settings) {
    PacketParts& parts = slot_->parts;
    HostCallbacks* host = session_->host;

    // This only adds encryption. When it is false, the encrypted bit of the settings' flag word
    // still applies.
    bool encrypt = (settings.options & kOptionAlwaysEncrypt) != 0;
    std::string userName;
    if (!askUserName(host, &userName)) {
        return kResultNoCredentials;
    }
    RequestHeaderFields fields;
    if (userName.empty()) {
        encrypt = true;  // the user hash stays 0
    } else {
        UserHash(userName.c_str(), fields.userHash);
    }
    uint16_t sessionId = 0;
    {
        std::lock_guard guard(session_->lock);
        sessionId = session_->sessionId;
    }
    fields.flags = static_cast<uint8_t>((settings.flagWord & kFlagByteMask) | (encrypt ? kFlagByteEncrypted : 0));
    fields.application = session_->application;
    fields.applicationVersion = session_->applicationVersion;
    const uint32_t sessionFlags = (settings.flagWord & kSessionFlagsMask) >> kSessionFlagsShift;
    // The four session flags go above the 12-bit device id: flag word bits 0x800 give 8, and with
    // device id 0x123 the word is 0x8123.
    fields.deviceWord = static_cast<uint16_t>((sessionFlags << 12) | (settings.deviceId & 0x0FFF));
    fields.sessionId = sessionId;
    fields.screenWidth = session_->screenWidth;
    fields.screenHeight = session_->screenHeight;

    parts.requestHeader = BuildRequestHeader(fields);
    const ce_handle* plain = slot_->requestPayload;
    // WritePacket may replace the payload it is given, so it works on a copy; the slot keeps the
    // plain segment for another try.
    parts.requestPayload = plain ? ce_handle_dup(plain->data, plain->length) : nullptr;
    if (!parts.requestHeader || (plain && !parts.requestPayload)) {
        return outOfMemory();
    }
    // The encrypted bit alone is not enough: with algorithm bits 0 the packet counts as plain.
    const bool encrypted = (fields.flags & kFlagByteEncrypted) && (fields.flags & kFlagByteAlgorithmBits);
    {
        std::lock_guard guard(session_->lock);
        // Changes the session's settings, not the copy this try works with; only the one bit is
        // touched, so settings made meanwhile are kept.
        session_->settings.options = encrypted ? (session_->settings.options | kOptionLastEncrypted)
                                               : (session_->settings.options & ~kOptionLastEncrypted);
    }

    ce_handle* key = copySessionKey();
    if (!key) {
        return outOfMemory();
    }
    int rc = kResultOk;
    // Capabilities are sent only while the session has no id. A reply that clears the id therefore
    // makes the next request carry them again.
    if (sessionId == kNoSessionId) {
        CapabilityRecord capabilities;
        const int32_t answer = host->table->getCapabilities(host, &capabilities);
        if (answer != 0) {
            rc = answer == kHostNoMemory ? kResultNoMemory : kResultNoCredentials;
        } else {
            rc = AddCapabilityField(&parts.requestExtension, capabilities);
        }
    }
    // The digest is taken here, before WritePacket gets to transform the payload, and it covers
    // the plain bytes together with the key and user hash.
    if (rc == kResultOk && (settings.options & kOptionDigestExtension)) {
        rc = AddPayloadDigestField(&parts.requestExtension, parts.requestPayload ? parts.requestPayload->data : nullptr,
                                   lengthOf(parts.requestPayload), key, fields.userHash, kUserHashSize);
    }
    if (rc == kResultOk) {
        rc = WritePacket(parts.requestHeader, &parts.requestExtension, &parts.requestPayload, key, fields.userHash,
                         kUserHashSize, kDirectionWrite, &TransportExchange::progress, this);
    }
    ce_handle_free(&key);
    // A request cancelled while it was being built is never put on the wire; the result is then
    // still 0.
    if (rc != kResultOk || !running()) {
        return rc;
    }

    slot_->encrypted = encrypted;
    UserAgentFill(&slot_->userAgent, parts.requestHeader->data);
    ReportProgress(session_, kPhaseSending);
    const bool tunnel = (settings.options & kOptionTunnel) != 0;
    rc = SendRequest(&parts, slot_->connection, tunnel ? &slot_->userAgent : nullptr, &settings.postHost,
                     slot_->hasHint ? slot_->hint.c_str() : nullptr, encrypted);
    if (rc == kResultOk && running()) {
        ReportProgress(session_, kPhaseWaiting);
    }
    return rc;
}

int TransportExchange::receive(const SessionSettings& settings) {
    const bool tunnel = (settings.options & kOptionTunnel) != 0;
    // With HTTP framing a reply head comes before the packet. Without it the bytes go straight to
    // the packet parser with content length 0.
    bool expectHead = tunnel;
    bool polling = false;  // a packet is complete and none is announced to follow
    bool sendAgain = false;
    bool stop = false;
    uint32_t contentLength = 0;
    int result = kResultOk;
    ce_handle* buffer = nullptr;
    ReplyMeter meter(settings.limits);
    while (!stop && result == kResultOk) {
        uint32_t received = 0;
        // The buffer is handed in again on each pass and freed once after the loop.
        const int rc = ConnectionReceive(slot_->connection, polling ? 0 : settings.timeoutSeconds, &buffer, &received);
        if (rc != kResultOk) {
            // While polling, running out of data is the normal end of the reply; during a packet
            // the same code is a failure.
            if (!(polling && rc == kResultTimedOut)) {
                result = rc;
            }
            break;
        }
        if (received == 0) {
            break;  // the proxy closed the connection: the result as it stands
        }
        // A reply that grows past its limit or hardly moves ends here, with
        // what it holds freed below.
        result = meter.received(received, ReplyMeter::Clock::now());
        if (result != kResultOk) {
            LogWireError(u"reply limit", result);
            break;
        }
        uint32_t at = 0;
        // One received block may hold a head, part of a packet or several packets; both parsers
        // move `at` past what they used.
        while (at < received && result == kResultOk && !stop) {
            if (expectHead) {
                bool complete = false;
                uint32_t status = 0;
                result = HttpReplyHeaderFeed(&slot_->httpParser, buffer->data, received, &complete, &at, &contentLength,
                                             &status);
                if (result == kResultOk && complete) {
                    expectHead = false;
                    if (status != 200) {
                        result = kResultHttpStatus;
                    }
                }
                // Goes round even when the head is complete, since the rest of the block may be
                // empty or belong to the packet.
                continue;
            }
            int kind = kReplyIncomplete;
            result = ReplyParserFeed(&slot_->replyParser, &slot_->parts, buffer->data, received, &at, contentLength,
                                     &kind, &TransportExchange::progress, this);
            if (result != kResultOk || kind == kReplyIncomplete) {
                continue;
            }
            // A proxy that never stops sending packets ends here.
            result = meter.packet();
            if (result != kResultOk) {
                FreePacketParts(&slot_->parts, kPartsReply);
                continue;
            }
            bool more = false;
            result = completePacket(kind, &meter, &more, &sendAgain);
            if (!running()) {
                stop = true;
            } else if (more) {
                // The next announced packet brings an HTTP head of its own, and waiting for it
                // uses the full timeout again.
                expectHead = tunnel;
                polling = false;
            } else {
                polling = true;
            }
        }
    }
    ce_handle_free(&buffer);
    // Drops a half-received packet or one that failed; packets given to the sink are no longer in
    // the parts.
    FreePacketParts(&slot_->parts, kPartsReply);
    // Asked for only after the whole reply was read without error, so a real failure is not hidden
    // by it.
    if (result == kResultOk && sendAgain) {
        result = kResultSendAgain;
    }
    return result;
}

int TransportExchange::completePacket(int kind, ReplyMeter* meter, bool* more, bool* sendAgain) {
    PacketParts& parts = slot_->parts;
    HostCallbacks* host = session_->host;
    ce_handle* digest = nullptr;
    uint32_t digestLength = 0;
    const int32_t answer = host->table->getPasswordDigest(host, &digest, &digestLength);
    // The shorter length counts, because ReadPacket gets only the pointer and relies on a full
    // digest behind it.
    if (answer != 0 || !digest || std::min(digestLength, digest->length) < kPasswordDigestSize) {
        ce_handle_free(&digest);
        return kResultNoCredentials;
    }
    ce_handle* key = copySessionKey();
    if (!key) {
        ce_handle_free(&digest);
        return outOfMemory();
    }
    // Taken before decoding, which replaces the payload.
    const uint32_t wireLength = lengthOf(parts.replyPayload);
    const bool hadPayload = wireLength != 0;
    int rc = ReadPacket(parts.replyHeader, parts.replyExtension, &parts.replyPayload, &key, digest->data,
                        &TransportExchange::progress, this);
    ce_handle_free(&digest);
    // The wire bytes were already counted on arrival, so only the growth is added: 1000 bytes that
    // inflate to 5000 count 4000 more.
    if (rc == kResultOk && lengthOf(parts.replyPayload) > wireLength) {
        rc = meter->inflated(lengthOf(parts.replyPayload) - wireLength);
    }
    // ReadPacket left the new key in `key`. The swap gives it to the session, and the old one is
    // freed just below.
    if (rc == kResultNewSessionKey) {
        std::lock_guard guard(session_->lock);
        std::swap(session_->sessionKey, key);
    }
    ce_handle_free(&key);
    if (rc != kResultOk || !running()) {
        return rc;
    }

    const uint8_t* h = parts.replyHeader->data;
    const bool full = kind == kReplyFull;
    const bool encrypted = full && (h[0] & kFlagByteEncrypted) && (h[0] & kFlagByteAlgorithmBits);
    {
        std::lock_guard guard(session_->lock);
        SessionSettings& s = session_->settings;
        s.options = encrypted ? (s.options | kOptionLastEncrypted) : (s.options & ~kOptionLastEncrypted);
        if (full) {
            // The high nibble of byte 12 replaces the session flags: 0x80 gives 8, which is 0x800
            // in the flag word.
            const uint32_t flags = h[12] >> 4;
            s.flagWord = (s.flagWord & ~kSessionFlagsMask) | (flags << kSessionFlagsShift);
            const uint16_t id = ReadBig16(h + 14);
            if (id == kNoSessionId) {
                // An unusable id is forgotten before the error is returned, so the next request
                // starts without one. Neither error leads to another try.
                session_->sessionId = kNoSessionId;
                rc = kResultSessionIdZero;
            } else if (id == kReservedSessionId) {
                session_->sessionId = kNoSessionId;
                rc = kResultSessionIdReset;
            } else {
                session_->sessionId = id;
            }
        } else if (kind == kReplyShort) {
            session_->sessionId = kNoSessionId;
        }
    }
    if (full) {
        *more = (h[4] & kControlMoreFollows) != 0;
        // A flag byte of 0x60 yields 3. With a payload the same bits do not ask for a repeat.
        if (((h[0] >> 5) & 3) == kAlgorithmSendAgain && !hadPayload) {
            *sendAgain = true;
        }
    }
    // Checked only now, so that the session is up to date even when the packet is not delivered.
    if (rc != kResultOk) {
        return rc;
    }
    if (h[1] == kReplyApplication) {
        return DeliverReply(slot_, kind);
    }
    // Packets for another application have updated the session above but never reach the sink.
    FreePacketParts(&parts, kPartsReply);
    return kResultOk;
}

}  // namespace qvr
