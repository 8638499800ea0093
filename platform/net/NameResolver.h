#pragma once
// Name resolution for IPv4 TCP peers.
//
// Tests may point a host name at another address and a port at another port
// (a test cannot listen on port 80); the redirects hold for the whole process.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat::net {

// A dotted IPv4 text ("192.168.1.5") as an address in network order; nullopt
// when it cannot be read or reads as 255.255.255.255 (the device's "none").
std::optional<uint32_t> parseDottedIpv4(std::string_view text);

// The first IPv4 address of a host name or dotted text, in network order.
// 0 or a socket error (kWsaHostNotFound when the name is unknown).
int resolveIpv4(std::string_view host, uint32_t* addressNetworkOrder);

// Dotted text of an address in network order.
std::string formatIpv4(uint32_t addressNetworkOrder);

// Test redirects. An empty target removes the redirect.
void redirectHost(std::string_view name, std::string_view dottedAddress);
void redirectPort(uint16_t port, uint16_t targetPort);
void clearRedirects();
// The port a connect to `port` really uses.
uint16_t redirectedPort(uint16_t port);

}  // namespace plat::net
