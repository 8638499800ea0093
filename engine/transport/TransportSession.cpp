/*
 * Creates, shares, resets and destroys the record that ties a widget's settings, key, proxy
 * connection and host callbacks together, and passes progress on to that host. SessionCreate hands
 * out the first reference, and the SessionRelease that drops the last one tears down what the
 * record holds. Between those two points the settings, key and connection are changed under the
 * session lock. A change of proxy target also drops the connection, which ties the property calls
 * to the next request.
 */
#include "engine/transport/TransportSession.h"

#include <algorithm>
#include <new>

#include "engine/transport/TransportDiagnostics.h"
#include "engine/transport/TransportResult.h"
#include "engine/transport/bxti.h"
#include "engine/transport/pintf.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/Shell.h"

namespace qvr {

namespace {

// The screen the proxy lays pages out for: the work area less a vertical
// scroll bar on either side.
void measureScreen(TransportSession* session) {
    const RECT area = plat::ui::workArea();
    const long width = area.width() - 2L * plat::gdi::systemMetric(plat::gdi::SM_CXVSCROLL);
    // Clamped before the cast, because a negative size would wrap in 16 bits: -8 would become
    // 65528.
    session->screenWidth = static_cast<uint16_t>(width > 0 ? width : 0);
    session->screenHeight = static_cast<uint16_t>(area.height() > 0 ? area.height() : 0);
}

// Compares the whole fixed-size host array, not just the text up to a terminator, so leftover
// bytes can make equal names differ. That costs one extra resolve and nothing else.
bool sameTarget(const HostTarget& a, const HostTarget& b) {
    return a.port == b.port && std::equal(a.host, a.host + sizeof a.host, b.host);
}

}  // namespace

void SessionAddRef(TransportSession* session) { session->references.fetch_add(1); }

int SessionCreate(TransportSession** out, uint8_t application, uint8_t applicationVersion, uint32_t deviceValue,
                  HostCallbacks* host) {
    if (!out || !host) {
        return kResultNoHeader;
    }
    *out = nullptr;
    auto* session = new (std::nothrow) TransportSession;
    if (!session) {
        TraceOutOfMemory(u"bxti");
        return kResultNoMemory;
    }
    // The host is not stored until a key exists, so a failed create leaves the host callbacks
    // unreleased and still the caller's.
    session->sessionKey = RandomSessionKey();
    if (!session->sessionKey) {
        TraceOutOfMemory(u"bxti");
        delete session;
        return kResultNoMemory;
    }
    session->application = application;
    session->applicationVersion = applicationVersion;
    // Only the low byte survives: 0x1234 gives device id 0x34.
    session->settings.deviceId = static_cast<uint16_t>(deviceValue & 0xFF);
    session->host = host;
    measureScreen(session);
    *out = session;
    return kResultOk;
}

int SessionRelease(TransportSession** session) {
    if (!session || !*session) {
        return kResultNoSession;
    }
    TransportSession* s = *session;
    *session = nullptr;
    // fetch_sub returns the count before the drop, so 1 marks the last reference; a 2 here means
    // another holder still uses the session.
    if (s->references.fetch_sub(1) != 1) {
        return kResultOk;
    }
    ConnectionRelease(&s->connection);
    ce_handle_free(&s->sessionKey);
    if (s->host && s->host->table && s->host->table->release) {
        s->host->table->release(s->host);
    }
    delete s;
    return kResultOk;
}

int SessionCancel(TransportSession* session) {
    if (!session) {
        return kResultNoSession;
    }
    // Must come before the session lock is taken: it locks the transport's mutex, and submit takes
    // that mutex first and the session lock second. The reverse order here could deadlock.
    AbortRequests(session);
    std::lock_guard guard(session->lock);
    ConnectionRelease(&session->connection);
    return kResultOk;
}

int SessionReset(TransportSession* session) {
    if (!session) {
        return kResultNoSession;
    }
    // Made before locking and held apart from the current key, so when it fails the session keeps
    // its old key. The new-session flag is raised in both cases.
    ce_handle* key = RandomSessionKey();
    std::lock_guard guard(session->lock);
    session->settings.flagWord |= kNewSessionFlag;
    if (!key) {
        TraceOutOfMemory(u"bxti");
        return kResultNoMemory;
    }
    ce_handle_free(&session->sessionKey);
    session->sessionKey = key;
    return kResultOk;
}

void EndExchange(TransportSession* session, TransportConnection* connection, uint16_t sessionId) {
    HostCallbacks* host = session->host;
    // Neither reserved value carries a device id part. For a real id the shift leaves the top 6 of
    // 16 bits: 0x1400 gives 5.
    if (sessionId != kNoSessionId && sessionId != kReservedSessionId && host->table->setDeviceIdPart) {
        host->table->setDeviceIdPart(host, sessionId >> 10);
    }
    if (connection) {
        ConnectionClose(connection);
    }
    ReportProgress(session, kPhaseBusyEnd);
}

void ReportProgress(TransportSession* session, int phase, const uint32_t* words) {
    HostCallbacks* host = session->host;
    if (host->table->onProgress) {
        host->table->onProgress(host, phase, phase == kPhaseReceiving ? words : nullptr);
    }
}

}  // namespace qvr

namespace qvr {
namespace {

int checkPropertyCall(const TransportSession* session, const TransportProperties* properties) {
    if (!session) {
        return kResultNoSession;
    }
    return properties ? kResultOk : kResultNoHeader;
}

}  // namespace
}  // namespace qvr

extern "C" int bxtiSetProperties(qvr::TransportSession* session, uint32_t mask,
                                 const qvr::TransportProperties* properties) {
    using namespace qvr;
    if (int rc = checkPropertyCall(session, properties)) {
        return rc;
    }
    std::lock_guard guard(session->lock);
    // A copy, because the call below changes the settings in place and the old target is needed
    // afterwards.
    const HostTarget before = session->settings.connectHost;
    ApplyTransportProperties(&session->settings, mask, *properties);
    // Another proxy: the next request resolves it instead of reusing the
    // address of the old one.
    if (!sameTarget(before, session->settings.connectHost)) {
        ConnectionRelease(&session->connection);
    }
    return kResultOk;
}

extern "C" int bxtiGetProperties(qvr::TransportSession* session, uint32_t mask, qvr::TransportProperties* properties) {
    using namespace qvr;
    if (int rc = checkPropertyCall(session, properties)) {
        return rc;
    }
    std::lock_guard guard(session->lock);
    ReadTransportProperties(session->settings, mask, properties);
    return kResultOk;
}
