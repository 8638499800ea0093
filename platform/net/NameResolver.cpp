/*
 * Turns host names and dotted text into IPv4 addresses in network byte order, and keeps
 * process-wide redirect tables for hosts and ports. resolveIpv4 first replaces the name by its
 * redirect, then tries it as dotted text, and asks the system resolver only if that fails. Port
 * redirects are not applied here: a connecting caller has to ask redirectedPort itself. One mutex
 * guards both tables, so redirects may change while other threads resolve.
 */
#include "platform/net/NameResolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <map>
#include <mutex>

#include "platform/net/SocketError.h"

namespace plat::net {

namespace {

struct Redirects {
    std::mutex lock;
    std::map<std::string, std::string, std::less<>> hosts;
    std::map<uint16_t, uint16_t> ports;
};

Redirects& redirects() {
    static Redirects r;
    return r;
}

}  // namespace

std::optional<uint32_t> parseDottedIpv4(std::string_view text) {
    if (text.empty() || text.size() > 64) {
        return std::nullopt;
    }
    // inet_addr needs a terminated string, which a string_view does not guarantee; its result is
    // already in network order.
    std::string copy(text);
    in_addr_t a = inet_addr(copy.c_str());
    if (a == INADDR_NONE) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(a);
}

int resolveIpv4(std::string_view host, uint32_t* addressNetworkOrder) {
    std::string name(host);
    {
        // The lock covers only the table look-up. Holding it across getaddrinfo, which may block
        // on the network, would stall other threads that use the redirects.
        auto& r = redirects();
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.hosts.find(name);
        if (it != r.hosts.end()) {
            name = it->second;
        }
    }
    // A redirect is followed once: its target is parsed or resolved, but not looked up in the
    // table again.
    if (auto numeric = parseDottedIpv4(name)) {
        *addressNetworkOrder = *numeric;
        return kSockOk;
    }
    if (name.empty() || name.size() > 255) {
        return kWsaHostNotFound;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int rc = getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (rc != 0 || !found) {
        if (found) {
            freeaddrinfo(found);
        }
        return rc == EAI_AGAIN ? kWsaTryAgain : kWsaHostNotFound;
    }
    int result = kWsaHostNotFound;
    for (addrinfo* ai = found; ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET && ai->ai_addr) {
            *addressNetworkOrder = reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr;
            result = kSockOk;
            break;
        }
    }
    freeaddrinfo(found);
    return result;
}

std::string formatIpv4(uint32_t addressNetworkOrder) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = addressNetworkOrder;
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

void redirectHost(std::string_view name, std::string_view dottedAddress) {
    auto& r = redirects();
    std::lock_guard<std::mutex> guard(r.lock);
    if (dottedAddress.empty()) {
        r.hosts.erase(std::string(name));
    } else {
        r.hosts[std::string(name)] = std::string(dottedAddress);
    }
}

void redirectPort(uint16_t port, uint16_t targetPort) {
    auto& r = redirects();
    std::lock_guard<std::mutex> guard(r.lock);
    if (targetPort == 0) {
        r.ports.erase(port);
    } else {
        r.ports[port] = targetPort;
    }
}

void clearRedirects() {
    auto& r = redirects();
    std::lock_guard<std::mutex> guard(r.lock);
    r.hosts.clear();
    r.ports.clear();
}

uint16_t redirectedPort(uint16_t port) {
    auto& r = redirects();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.ports.find(port);
    return it == r.ports.end() ? port : it->second;
}

}  // namespace plat::net
