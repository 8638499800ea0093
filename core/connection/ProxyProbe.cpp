/*
 * Looks for a proxy that accepts a TCP connection and stores the first database entry that does. A
 * single name lookup first decides whether host names can be used at all, and that flag goes into
 * every later connection attempt. If the stored host and port connect, the settings stay as they
 * are.
 */
#include "core/connection/ProxyProbe.h"

#include <cstring>

#include "core/connection/CQVRSocket.h"
#include "core/database/CQVRDatabase.h"
#include "core/services/Log.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/net/NameResolver.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"

namespace {

constexpr int kCandidatePorts[] = {8001, 80, 25};
constexpr char16_t kDefaultNameCheckHost[] = u"www.example.com";

}  // namespace

std::u16string NameCheckHost() {
    if (auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, u"SOFTWARE\\Velmora\\Connection")) {
        if (auto host = key->getString(u"NameCheckHost", 512); host && !host->empty())
            return *host;
    }
    return kDefaultNameCheckHost;
}

BOOL checkConnectionWithHostPort(const std::u16string& host, int port, BOOL noNameService) {
    LogScope scope(u"checkConnectionWithHostPort");
    char name[255] = {};
    std::string ansi = plat::wideToAnsi(host);
    // Copying at most 254 bytes into the zeroed array keeps the final terminator; longer names are
    // cut.
    std::strncpy(name, ansi.c_str(), sizeof name - 1);
    // Without a name service only dotted addresses can be reached, so a host name is turned down
    // before a socket is created.
    if (noNameService && !plat::net::parseDottedIpv4(name))
        return FALSE;
    CQVRSocket socket;
    if (socket.Create() != 0)
        return FALSE;
    return socket.Connect(name, port) == 0 ? TRUE : FALSE;
}

void putNetworkCompatibleServerHostPort() {
    LogScope scope(u"putNetworkCompatibleServerHostPort");
    uint32_t probe = 0;
    // A nonzero return from resolveIpv4 means the lookup failed; the resolved address itself is
    // not used.
    BOOL noNameService = plat::net::resolveIpv4(plat::wideToAnsi(NameCheckHost()), &probe) != 0 ? TRUE : FALSE;
    WCHAR host[255] = {};
    WORD port = kDefaultProxyPort;
    getServerHostPort(host, std::size(host), &port);
    if (checkConnectionWithHostPort(host, port, noNameService)) {
        GetLog()->LogPrintf(u"Default Host (%s) / Port (%d) Connected", host, int(port));
        return;
    }
    GetLog()->LogPrintf(u"Default Host (%s) / Port (%d) NOT Connected", host, int(port));
    CQVRDatabase db;
    WORD count = db.GetRecordCount(ELEM_PROXY_SERVER);
    if (count == CQVRDatabase::kCountUnavailable)
        return;
    for (WORD i = 0; i < count; ++i) {
        PROXY_SERVER server{};
        if (!db.GetProxyServer(&server, i, 1))
            continue;
        // All three ports of one server are tried, in array order, before the next record is read.
        for (int candidate : kCandidatePorts) {
            if (checkConnectionWithHostPort(server.host, candidate, noNameService)) {
                GetLog()->LogPrintf(u"Default Host (%s) / Port (%d) Connected", server.host, candidate);
                WORD found = WORD(candidate);
                putServerHostPort(server.host, &found);
                return;
            }
        }
    }
}
