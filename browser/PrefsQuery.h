#pragma once
// The query of the built-in PREFS page, which sets the account and the proxy
// from an address such as
//
//   local://PREFS?U=anna&P=<password digest>&S=proxy.example:8080
//
// Pairs are separated by "&"; a key is exactly one capital letter followed by
// "="; the value runs to the next "&" or the end. "U" is the engine's user
// name, "P" the password as the engine keeps it (its digest), "S" the proxy
// host with an optional ":" and port. Other keys, pairs without "=" and empty
// values are skipped; a later pair of a key replaces an earlier one.

#include <cstdint>
#include <optional>
#include <string_view>

#include "browser/QVRSettings.h"

namespace qvrweb {

class PrefsQuery {
public:
    // Pure: the values a query names.
    static PrefsQuery parse(std::string_view query);

    // Writes the values into the settings record, each cut to its field and
    // terminated; the password-is-new bit is left as it is. True when at
    // least one value was taken.
    bool applyTo(QVRSettings& settings) const;

    bool empty() const { return !userName && !password && !proxyHost; }

    std::optional<std::string_view> userName;
    std::optional<std::string_view> password;
    std::optional<std::string_view> proxyHost;  // before the ":" when there is one
    // The number after the ":"; none when the server names no port, or one
    // that is not a decimal number up to 65535 (the port is then left alone).
    std::optional<uint16_t> proxyPort;
};

}  // namespace qvrweb
