/*
 * Manages the TCP connection to the proxy and sends request packets over it.
 * ConnectionCreateOrShare resolves the address once and counts references; ConnectionOpen then
 * puts a fresh socket into the record. Sending and receiving take their own shared pointer to that
 * socket under the lock and use it without the lock. ConnectionClose can therefore empty the
 * record and cancel the socket from another thread while the object stays alive for its current
 * user. SendRequest joins the packet parts into one buffer for ConnectionSend, and the last
 * ConnectionRelease closes and deletes the record.
 */
#include "engine/transport/network.h"

#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/transport/TransportDiagnostics.h"
#include "engine/transport/TransportResult.h"
#include "engine/transport/http.h"
#include "engine/transport/vosk.h"
#include "platform/net/NameResolver.h"
#include "platform/net/SocketError.h"

namespace qvr {

namespace {

namespace net = plat::net;

constexpr uint32_t kDefaultChunkSize = 8192;
// Shared by all connections: the first successful read fixes the size for the life of the process.
std::atomic<uint32_t> g_chunkSize{0};  // 0 until the first open reads it

// An empty host passes as well, so it goes to the address parser and not to a name lookup.
bool isNumericHost(std::string_view host) {
    for (char c : host) {
        if (!(c >= '0' && c <= '9') && c != '.') {
            return false;
        }
    }
    return true;
}

std::shared_ptr<net::TcpSocket> currentSocket(TransportConnection* connection) {
    std::lock_guard<std::mutex> guard(connection->lock);
    return connection->socket;
}

}  // namespace

int NetworkStartup() { return kResultOk; }

int NetworkResultOf(int socketError) {
    switch (socketError) {
    case net::kSockOk: return kResultOk;
    case net::kWsaEtimedout: return kResultTimedOut;
    case net::kWsaEnametoolong:
    case net::kWsaEhostdown:
    case net::kWsaEhostunreach:
    case net::kWsaHostNotFound: return kResultHostUnresolved;
    case net::kWsaEnetdown:
    case net::kWsaEnetunreach:
    case net::kWsaEnetreset:
    case net::kWsaEconnaborted:
    case net::kWsaEconnreset:
    case net::kWsaEnotconn:
    case net::kWsaEconnrefused:
    case net::kWsaEdisconnected: return kResultConnectionLost;
    case net::kWsaEnotsock: return kResultNotSocket;
    default: return kResultNetworkOther;
    }
}

int ConnectionCreateOrShare(TransportConnection** connection, const HostTarget* target) {
    // The target is not looked at here, so a record that is shared keeps the address it was
    // created with.
    if (*connection) {
        (*connection)->references.fetch_add(1);
        return kResultOk;
    }
    if (!target) {
        return kResultHostUnresolved;
    }
    std::string_view host(target->host, strnlen(target->host, sizeof target->host));
    uint32_t address = 0;
    if (isNumericHost(host)) {
        auto numeric = net::parseDottedIpv4(host);
        if (!numeric) {
            return kResultHostUnresolved;
        }
        address = *numeric;
    } else if (net::resolveIpv4(host, &address) != net::kSockOk) {
        return kResultHostUnresolved;
    }
    auto* made = new (std::nothrow) TransportConnection;
    if (!made) {
        TraceOutOfMemory(u"network");
        return kResultNoMemory;
    }
    made->address = {address, target->port};
    *connection = made;
    return kResultOk;
}

void ConnectionRelease(TransportConnection** connection) {
    if (!connection || !*connection) {
        return;
    }
    // fetch_sub returns the count before the subtraction, so 1 means that this was the last
    // reference.
    if ((*connection)->references.fetch_sub(1) == 1) {
        ConnectionClose(*connection);
        delete *connection;
    }
    *connection = nullptr;
}

int ConnectionOpen(TransportConnection* connection) {
    int error = 0;
    auto socket = net::TcpSocket::create(&error);
    if (!socket) {
        return NetworkResultOf(error);
    }
    {
        // Published before connecting, so that a close from another thread
        // also ends a connect in progress.
        std::lock_guard<std::mutex> guard(connection->lock);
        if (connection->socket) {
            connection->socket->cancel();
        }
        connection->socket = socket;
    }
    // Connecting blocks, so it runs outside the lock; holding it would make ConnectionClose wait
    // for the very connect it is meant to end.
    int rc = socket->connect(connection->address);
    if (rc == net::kSockOk) {
        // ConnectionReceive does its waiting in waitReadable and relies on the receive call itself
        // returning at once.
        rc = socket->setNonBlocking(true);
    }
    if (rc == net::kSockOk && g_chunkSize.load() == 0) {
        int size = 0;
        rc = socket->receiveBufferSize(&size);
        if (rc == net::kSockOk) {
            uint32_t none = 0;
            // When two threads open their first sockets together, the exchange succeeds for one of
            // them only and the other's size is dropped.
            g_chunkSize.compare_exchange_strong(none, size > 0 ? static_cast<uint32_t>(size) : kDefaultChunkSize);
        }
    }
    if (rc != net::kSockOk) {
        ConnectionClose(connection);
        LogWireError(u"network open", rc);
        return NetworkResultOf(rc);
    }
    return kResultOk;
}

int ConnectionSend(TransportConnection* connection, const uint8_t* data, uint32_t length) {
    auto socket = currentSocket(connection);
    if (!socket) {
        return kResultNotSocket;
    }
    return NetworkResultOf(socket->sendAll(data, length));
}

int ConnectionReceive(TransportConnection* connection, uint32_t timeoutSeconds, ce_handle** buffer,
                      uint32_t* received) {
    *received = 0;
    auto socket = currentSocket(connection);
    if (!socket) {
        return kResultWaitFailed;
    }
    // INT_MAX / 1000 is 2147483: that many seconds still fit as 2147483000 ms, and anything longer
    // is cut to INT_MAX instead of overflowing.
    int timeoutMs = timeoutSeconds > INT_MAX / 1000 ? INT_MAX : static_cast<int>(timeoutSeconds * 1000);
    for (;;) {
        int wait = socket->waitReadable(timeoutMs);
        if (wait == net::kWsaEtimedout) {
            return kResultTimedOut;
        }
        if (wait != net::kSockOk) {
            return kResultWaitFailed;
        }
        size_t waiting = 0;
        // A failure here returns with *received still 0, which the caller sees as a connection
        // closed by the peer.
        if (socket->bytesAvailable(&waiting) != net::kSockOk) {
            return kResultOk;
        }
        // The buffer can be passed in again for the next call and grows only when it is smaller
        // than a chunk. Its length is not cut to the data, so *received alone tells how many bytes
        // are valid.
        uint32_t chunk = ReceiveChunkSize();
        if (!*buffer) {
            *buffer = ce_handle_alloc(chunk);
            if (!*buffer) {
                TraceOutOfMemory(u"network");
                return kResultNoMemory;
            }
        } else if ((*buffer)->length < chunk && !ce_handle_realloc(*buffer, chunk)) {
            TraceOutOfMemory(u"network");
            return kResultNoMemory;
        }
        size_t got = 0;
        int rc = socket->receive((*buffer)->data, chunk, &got);
        if (rc == net::kWsaEwouldblock) {
            // The wait reported data but none was there, so the loop waits again.
            continue;
        }
        if (rc != net::kSockOk) {
            return NetworkResultOf(rc);
        }
        *received = static_cast<uint32_t>(got);
        return kResultOk;
    }
}

void ConnectionClose(TransportConnection* connection) {
    std::shared_ptr<net::TcpSocket> socket;
    {
        std::lock_guard<std::mutex> guard(connection->lock);
        // Swapping under the lock lets exactly one caller take the socket; a second close finds
        // nothing to do. The cancel runs after the lock is released, and the object goes away with
        // its last shared pointer, which a thread in ConnectionReceive may hold.
        socket.swap(connection->socket);
    }
    if (socket) {
        socket->cancel();
    }
}

uint32_t ReceiveChunkSize() {
    uint32_t size = g_chunkSize.load();
    return size ? size : kDefaultChunkSize;
}

int SendRequest(const PacketParts* parts, TransportConnection* connection, const UserAgentTemplate* agent,
                const HostTarget* postHost, const char* hint, bool encrypted) {
    const ce_handle* header = parts->requestHeader;
    if (!header || header->length < kHeaderSize) {
        return kResultNoHeader;
    }
    // Header byte 5 counts 4-byte words, 6 of them for the header itself: a value of 11 means (11
    // - 6) * 4 = 20 bytes of extension area.
    uint32_t extensionLength = (header->data[5] > 6 ? header->data[5] - 6u : 0) * 4;
    uint32_t payloadLength = ReadBig32(header->data + 8);
    // The header decides how much is sent. A part may be longer than announced, and the excess
    // stays behind, but a shorter or absent one would make the copies below read past its end.
    if (extensionLength > (parts->requestExtension ? parts->requestExtension->length : 0) ||
        payloadLength > (parts->requestPayload ? parts->requestPayload->length : 0)) {
        return kResultNoHeader;
    }
    // This is also the HTTP content length, so it leaves out the head itself.
    uint32_t packetLength = kHeaderSize + extensionLength + payloadLength;
    std::string head;
    if (agent && postHost) {
        head = BuildHttpHead(*postHost, hint, encrypted, packetLength, *agent);
    }
    std::vector<uint8_t> buffer;
    buffer.reserve(head.size() + packetLength);
    buffer.insert(buffer.end(), head.begin(), head.end());
    buffer.insert(buffer.end(), header->data, header->data + kHeaderSize);
    if (extensionLength) {
        buffer.insert(buffer.end(), parts->requestExtension->data, parts->requestExtension->data + extensionLength);
    }
    if (payloadLength) {
        buffer.insert(buffer.end(), parts->requestPayload->data, parts->requestPayload->data + payloadLength);
    }
    return ConnectionSend(connection, buffer.data(), static_cast<uint32_t>(buffer.size()));
}

}  // namespace qvr
