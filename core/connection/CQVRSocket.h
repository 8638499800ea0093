#pragma once
// The small TCP socket class of the proxy probe. It owns its socket: it can
// be moved but not copied, and the socket is closed exactly once (by Cleanup,
// the destructor, or the object it was moved into).

#include <cstddef>
#include <memory>

#include "platform/Types.h"

namespace plat::net {
class TcpSocket;
}

// The socket library's start-up record.
struct WSADATA {
    WORD wVersion = 0;
    WORD wHighVersion = 0;
    char szDescription[257] = {};
    char szSystemStatus[129] = {};
    WORD iMaxSockets = 0;
    WORD iMaxUdpDg = 0;
};

class CQVRSocket {
public:
    CQVRSocket();
    ~CQVRSocket();
    CQVRSocket(CQVRSocket&& other) noexcept;
    CQVRSocket& operator=(CQVRSocket&& other) noexcept;
    CQVRSocket(const CQVRSocket&) = delete;
    CQVRSocket& operator=(const CQVRSocket&) = delete;

    BOOL Initialize();
    void Cleanup();
    // The socket, or null when there is none.
    plat::net::TcpSocket* GetSocket() const { return socket_.get(); }
    WSADATA GetWSADATA() const { return wsaData_; }

    // 0, or the socket error.
    int Create();
    int Connect(const char* host, int port);
    // The number of bytes sent, or the (negative) socket error.
    int Write(const void* buffer, int length);
    // -1 for a length of 0; otherwise the number of bytes received before the
    // length was reached, the peer closed or an error occurred.
    int Read(void* buffer, int length);

    // How long a connect may take (device milliseconds).
    static constexpr int kConnectTimeoutMs = 15000;

private:
    WSADATA wsaData_;
    std::shared_ptr<plat::net::TcpSocket> socket_;
};
