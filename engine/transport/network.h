#pragma once
// The transport's TCP connection to the proxy: one record per session with the
// proxy's resolved address, a socket opened and closed for each exchange, and
// socket errors turned into transport results.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/transport/ce_handle.h"
#include "platform/net/TcpSocket.h"

namespace qvr {

struct PacketParts;
struct UserAgentTemplate;

// A host and port as the settings name them.
struct HostTarget {
    uint16_t port = 0;
    char host[64] = {};  // NUL-terminated name or dotted address
};

struct TransportConnection {
    std::mutex lock;  // held around every socket operation
    std::atomic<uint32_t> references{1};
    plat::net::Ipv4Endpoint address;
    std::shared_ptr<plat::net::TcpSocket> socket;  // empty while closed
};

// Starts the socket library. 0, or 2 when it cannot be used.
int NetworkStartup();

// The transport result for a socket error (10060 -> 39, 10061 -> 46, ...).
int NetworkResultOf(int socketError);

// Resolves a target into a new connection record (empty *connection) or adds
// a reference to the one there. 0; 1 when memory runs out; 42 when the host
// cannot be resolved. A host made only of digits and dots is read as an
// address and never looked up by name.
int ConnectionCreateOrShare(TransportConnection** connection, const HostTarget* target);
// Drops a reference, freeing the record at the last; clears *connection.
void ConnectionRelease(TransportConnection** connection);

// Opens the socket and connects it (then non-blocking). 0 or the result of the failure.
int ConnectionOpen(TransportConnection* connection);
// Sends the whole buffer. 0 or the result of the failure.
int ConnectionSend(TransportConnection* connection, const uint8_t* data, uint32_t length);
// Waits at most timeoutSeconds (0 = poll) for data and receives what arrived,
// at most the receive chunk size, into *buffer (created or grown).
// *received = 0 with result 0 means the peer closed the connection.
// 39 when nothing came in time, 50 when the wait failed (also when the
// connection was closed meanwhile), another result for a receive failure.
int ConnectionReceive(TransportConnection* connection, uint32_t timeoutSeconds, ce_handle** buffer, uint32_t* received);
// Sends a request packet in one buffer: the HTTP head when `agent` is given
// (Tunnel on), then header, extension area and payload. 0 or the result of
// the failure.
int SendRequest(const PacketParts* parts, TransportConnection* connection, const UserAgentTemplate* agent,
                const HostTarget* postHost, const char* hint, bool encrypted);
// Closes the socket; safe from another thread, where it ends a wait in progress.
void ConnectionClose(TransportConnection* connection);

// The receive chunk size (read from the first opened socket; 8192 until then
// or when that fails).
uint32_t ReceiveChunkSize();

}  // namespace qvr
