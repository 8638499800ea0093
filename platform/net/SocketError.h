#pragma once
// Socket error codes as the device's socket library reports them. Callers map
// these numbers to their own results, so the values are those of the device.

namespace plat::net {

enum SocketError : int {
    kSockOk = 0,
    kWsaEintr = 10004,
    kWsaEfault = 10014,
    kWsaEinval = 10022,
    kWsaEmfile = 10024,
    kWsaEwouldblock = 10035,
    kWsaEinprogress = 10036,
    kWsaEnotsock = 10038,
    kWsaEaddrinuse = 10048,
    kWsaEaddrnotavail = 10049,
    kWsaEnetdown = 10050,
    kWsaEnetunreach = 10051,
    kWsaEnetreset = 10052,
    kWsaEconnaborted = 10053,
    kWsaEconnreset = 10054,
    kWsaEnobufs = 10055,
    kWsaEnotconn = 10057,
    kWsaEshutdown = 10058,
    kWsaEtimedout = 10060,
    kWsaEconnrefused = 10061,
    kWsaEnametoolong = 10063,
    kWsaEhostdown = 10064,
    kWsaEhostunreach = 10065,
    kWsaEdisconnected = 10101,
    kWsaHostNotFound = 11001,
    kWsaTryAgain = 11002,
    kWsaNoData = 11004,
};

// The device code for a host errno value (ECONNREFUSED -> 10061, ...); 10014 for
// codes without a closer match.
int socketErrorFromErrno(int hostErrno);

}  // namespace plat::net
