/*
 * Opens a TCP connection, sends to it and reads from it with blocking calls that report plain
 * integer codes. The order is Create, Connect, then Write and Read; without a socket these calls
 * return at once. Create and move assignment both go through Cleanup first, so an object holds at
 * most one socket at a time.
 */
#include "core/connection/CQVRSocket.h"

#include <cstring>
#include <string>

#include "core/services/Log.h"
#include "platform/net/NameResolver.h"
#include "platform/net/SocketError.h"
#include "platform/net/TcpSocket.h"

CQVRSocket::CQVRSocket() { Initialize(); }

CQVRSocket::~CQVRSocket() { Cleanup(); }

CQVRSocket::CQVRSocket(CQVRSocket&& other) noexcept : wsaData_(other.wsaData_), socket_(std::move(other.socket_)) {
    other.socket_.reset();
}

// The self-check matters because Cleanup would otherwise close the very socket that is about to be
// moved.
CQVRSocket& CQVRSocket::operator=(CQVRSocket&& other) noexcept {
    if (this != &other) {
        Cleanup();
        wsaData_ = other.wsaData_;
        socket_ = std::move(other.socket_);
        other.socket_.reset();
    }
    return *this;
}

// Fills the start-up record with fixed values. It drops the socket pointer without the cancel that
// Cleanup does.
BOOL CQVRSocket::Initialize() {
    wsaData_ = WSADATA{};
    socket_.reset();
    wsaData_.wVersion = 0x0001;
    wsaData_.wHighVersion = 0x0101;
    std::strcpy(wsaData_.szDescription, "Velmora sockets");
    std::strcpy(wsaData_.szSystemStatus, "Running");
    wsaData_.iMaxSockets = 64;
    return TRUE;
}

// The cancel comes before the pointer is dropped, while the socket can still be reached. A second
// call does nothing.
void CQVRSocket::Cleanup() {
    if (socket_) {
        socket_->cancel();
        socket_.reset();
    }
}

int CQVRSocket::Create() {
    Cleanup();
    int error = 0;
    socket_ = plat::net::TcpSocket::create(&error);
    return socket_ ? 0 : error;
}

int CQVRSocket::Connect(const char* host, int port) {
    GetLog()->LogPrintf(u"Port (%d)", port);
    if (!socket_)
        return plat::net::kWsaEnotsock;
    // A null host becomes an empty name, because building a std::string from a null pointer is
    // undefined. Dotted addresses skip the resolver.
    std::string name = host ? host : "";
    uint32_t address = 0;
    if (auto dotted = plat::net::parseDottedIpv4(name)) {
        address = *dotted;
    } else {
        int rc = plat::net::resolveIpv4(name, &address);
        if (rc != 0) {
            GetLog()->LogPrintf(u"ERROR getting host");
            return rc;
        }
        GetLog()->LogPrintf(u"getting host Success !");
    }
    plat::net::Ipv4Endpoint peer;
    peer.address = address;
    peer.port = uint16_t(port);
    int rc = socket_->connect(peer, kConnectTimeoutMs);
    if (rc == 0)
        GetLog()->LogPrintf(u"Connected");
    else
        GetLog()->LogPrintf(u"Error (%d) NOT Connected", rc);
    return rc;
}

// Byte counts and errors share one return value, so errors are negated. A success reports the full
// length, since sendAll gives no partial count.
int CQVRSocket::Write(const void* buffer, int length) {
    if (!socket_)
        return -plat::net::kWsaEnotsock;
    if (length <= 0)
        return 0;
    int rc = socket_->sendAll(buffer, size_t(length));
    return rc == 0 ? length : -rc;
}

int CQVRSocket::Read(void* buffer, int length) {
    if (length == 0)
        return -1;
    if (!socket_ || length < 0)
        return 0;
    int total = 0;
    while (total < length) {
        // The timeout applies to each wait, so a peer that sends slowly can keep the whole read
        // going much longer than 15 seconds. Bytes already received still count when a wait fails.
        if (socket_->waitReadable(kConnectTimeoutMs) != 0)
            break;
        size_t received = 0;
        int rc = socket_->receive(static_cast<char*>(buffer) + total, size_t(length - total), &received);
        if (rc != 0 || received == 0)
            break;
        total += int(received);
    }
    return total;
}
