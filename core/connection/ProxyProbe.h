#pragma once
// Finds a proxy server and port that accept a TCP connection on the current
// network and writes the first one into the browser settings: the stored host
// and port first, then every proxy server of the connection database on the
// ports 8001, 80 and 25.

#include <string>

#include "platform/Types.h"

void putNetworkCompatibleServerHostPort();
BOOL checkConnectionWithHostPort(const std::u16string& host, int port, BOOL noNameService);

// The well-known host name resolved to tell whether the network has a name
// service: the value NameCheckHost under HKLM\SOFTWARE\Velmora\Connection.
std::u16string NameCheckHost();
