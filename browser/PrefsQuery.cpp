/*
 * Splits a query into its values and copies those that were given into the settings, leaving the
 * other fields alone. The parsed values are views into the query text, so that text must stay
 * alive until applyTo has run.
 */
#include "browser/PrefsQuery.h"

#include "platform/text/WideText.h"

namespace qvrweb {

namespace {

constexpr uint32_t kHighestPort = 65535;

// A decimal number up to 65535 that fills the whole text; none otherwise.
std::optional<uint16_t> parsePort(std::string_view text) {
    // The loop would accept empty text as port 0.
    if (text.empty()) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<uint32_t>(c - '0');
        // Checking after each digit keeps value at 655359 or less before the test, so it can't
        // overflow.
        if (value > kHighestPort) {
            return std::nullopt;
        }
    }
    return static_cast<uint16_t>(value);
}

}  // namespace

PrefsQuery PrefsQuery::parse(std::string_view query) {
    PrefsQuery prefs;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        // Without the npos case, amp + 1 would wrap to 0 and the same query would be parsed
        // forever.
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.size() < 3 || pair[1] != '=') {
            continue;  // no one-letter key, or an empty value
        }
        const std::string_view value = pair.substr(2);
        switch (pair[0]) {
        case 'U': prefs.userName = value; break;
        case 'P': prefs.password = value; break;
        case 'S': {
            const size_t colon = value.find(':');
            prefs.proxyHost = value.substr(0, colon);
            // The port is replaced along with the host: "S=a:80&S=b" ends with host b and no port,
            // not with 80.
            prefs.proxyPort = colon == std::string_view::npos ? std::nullopt : parsePort(value.substr(colon + 1));
            break;
        }
        default: break;
        }
    }
    return prefs;
}

bool PrefsQuery::applyTo(QVRSettings& settings) const {
    if (userName) {
        plat::copyToField(settings.engineUserName, kUserNameChars, plat::ansiToWide(*userName));
    }
    if (password) {
        plat::copyToField(settings.password, kPasswordChars, plat::ansiToWide(*password));
    }
    if (proxyHost) {
        plat::copyToField(settings.proxyHost, kProxyHostChars, plat::ansiToWide(*proxyHost));
        if (proxyPort) {
            settings.proxyPort = *proxyPort;
        }
    }
    return !empty();
}

}  // namespace qvrweb
