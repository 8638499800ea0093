/*
 * Translates a host errno value into the device's socket error code through one switch, without
 * state; the socket and listener code calls it right after a failed system call.
 */
#include "platform/net/SocketError.h"

#include <cerrno>

namespace plat::net {

int socketErrorFromErrno(int hostErrno) {
    switch (hostErrno) {
    case 0: return kSockOk;
    case EINTR: return kWsaEintr;
    case EINVAL: return kWsaEinval;
    case EMFILE:
    case ENFILE: return kWsaEmfile;
    // EWOULDBLOCK has the same value as EAGAIN on Linux, so it needs no case of its own.
    case EAGAIN: return kWsaEwouldblock;
    case EINPROGRESS:
    case EALREADY: return kWsaEinprogress;
    case EBADF:
    case ENOTSOCK: return kWsaEnotsock;
    case EADDRINUSE: return kWsaEaddrinuse;
    case EADDRNOTAVAIL: return kWsaEaddrnotavail;
    case ENETDOWN: return kWsaEnetdown;
    case ENETUNREACH: return kWsaEnetunreach;
    case ENETRESET: return kWsaEnetreset;
    case ECONNABORTED: return kWsaEconnaborted;
    case ECONNRESET:
    // EPIPE, a send on a connection that is already down, is reported like a reset.
    case EPIPE: return kWsaEconnreset;
    case ENOBUFS:
    case ENOMEM: return kWsaEnobufs;
    case ENOTCONN: return kWsaEnotconn;
    case ESHUTDOWN: return kWsaEshutdown;
    case ETIMEDOUT: return kWsaEtimedout;
    case ECONNREFUSED: return kWsaEconnrefused;
    case ENAMETOOLONG: return kWsaEnametoolong;
    case EHOSTDOWN: return kWsaEhostdown;
    case EHOSTUNREACH: return kWsaEhostunreach;
    default: return kWsaEfault;
    }
}

}  // namespace plat::net
