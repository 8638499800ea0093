/*
 * Cuts a URL into parts from left to right, recording each as a pointer and a length into the
 * caller's text, which must outlive them. One index moves through the text, and each step starts
 * where the one before stopped. When a separator is missing, the part it introduces stays absent.
 * parseUrl expects an authority and settles an unknown scheme from the host; splitPathUrl takes
 * what precedes the query or fragment as the path.
 */
#include "engine/browser/requests/UrlParts.h"

#include <algorithm>

#include "engine/browser/requests/NavRequest.h"

namespace qvr {

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

// The length comes from the id alone and the characters are not compared with the name, so the
// caller must pass the id that fits the text.
size_t schemeNameLength(int32_t schemeId) {
    switch (schemeId) {
    case kSchemeHttp: return 4;
    case kSchemeHttps: return 5;
    case kSchemeFtp: return 3;
    case kSchemeMailto: return 6;
    default: return 0;
    }
}

bool endsAuthority(char c) { return c == '?' || c == '#' || c == '/' || c == '\x01'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithFtp(const UrlPart& host) {
    // A host shorter than three letters cannot name an ftp server.
    if (host.length < 3) {
        return false;
    }
    return lower(host.text[0]) == 'f' && lower(host.text[1]) == 't' && lower(host.text[2]) == 'p';
}

}  // namespace

bool isUrlSchemeId(int32_t schemeId) {
    return schemeId == kSchemeUnknown || schemeId == kSchemeHttp || schemeId == kSchemeHttps ||
           schemeId == kSchemeFtp || schemeId == kSchemeMailto;
}

UrlParts parseUrl(std::string_view url, int32_t schemeId) {
    UrlParts parts;
    parts.schemeId = schemeId;
    const char* s = url.data();
    const size_t n = url.size();
    size_t at = 0;

    const size_t schemeLength = std::min(schemeNameLength(schemeId), n);
    if (schemeLength > 0) {
        parts.scheme = {s, schemeLength};
        at = schemeLength;
    }
    if (at < n && s[at] == ':') {
        ++at;
    }
    for (int slash = 0; slash < 2 && at < n && s[at] == '/'; ++slash) {
        ++at;
    }

    if (at >= n || !endsAuthority(s[at])) {
        size_t hostStart = at;
        size_t portStart = kNone;
        bool userKnown = false;
        // A ":" counts as the start of the port until an "@" shows that it belonged to the user
        // information. In "u:p@h:80" the first colon sets portStart to 2; the "@" at 3 yields user
        // "u" and password "p", moves hostStart to 4 and clears portStart; the next colon sets it
        // to 6, giving host "h" and port "80". A second "@" stays in the host or port.
        for (; at < n && !endsAuthority(s[at]); ++at) {
            if (s[at] == '@' && !userKnown) {
                // What came before is user information: user[:password].
                const std::string_view info(s + hostStart, at - hostStart);
                const size_t colon = info.find(':');
                if (colon == std::string_view::npos) {
                    parts.user = {info.data(), info.size()};
                } else {
                    parts.user = {info.data(), colon};
                    parts.password = {info.data() + colon + 1, info.size() - colon - 1};
                }
                userKnown = true;
                hostStart = at + 1;
                portStart = kNone;
            } else if (s[at] == ':' && portStart == kNone) {
                portStart = at + 1;
            }
        }
        const size_t hostEnd = portStart == kNone ? at : portStart - 1;
        parts.host = {s + hostStart, hostEnd - hostStart};
        if (portStart != kNone) {
            parts.port = {s + portStart, at - portStart};
        }
    }

    if (at < n && s[at] == '/') {
        const size_t start = at;
        while (at < n && s[at] != '#' && s[at] != '?' && s[at] != '\x01') {
            ++at;
        }
        parts.path = {s + start, at - start};
    }
    if (at < n && s[at] == '?') {
        const size_t start = ++at;
        while (at < n && s[at] != '#' && s[at] != '\x01') {
            ++at;
        }
        parts.query = {s + start, at - start};
    }
    if (at < n && s[at] == '#') {
        const size_t start = ++at;
        while (at < n && s[at] != '\x01') {
            ++at;
        }
        parts.fragment = {s + start, at - start};
    }
    // Each scan above stops at 0x01, so the tail is found even straight after the host, and a "?"
    // or "#" inside it does not split anything.
    if (at < n && s[at] == '\x01') {
        parts.tail = {s + at, n - at};
    }

    if (schemeId == kSchemeUnknown) {
        parts.schemeId = startsWithFtp(parts.host) ? kSchemeFtp : kSchemeHttp;
    }
    return parts;
}

UrlParts splitPathUrl(std::string_view text, size_t schemeLength, bool splitsFragment) {
    constexpr size_t kMostSlashes = 2;
    const size_t length = text.size();
    auto part = [&](size_t from, size_t to) { return UrlPart{text.data() + from, to - from}; };
    auto endsPath = [&](char c) { return c == '?' || (splitsFragment && c == '#'); };

    UrlParts parts;
    size_t at = std::min(schemeLength, length);
    parts.scheme = part(0, at);
    if (at < length && text[at] == ':') {
        ++at;
    }
    for (size_t slashes = 0; slashes < kMostSlashes && at < length && text[at] == '/'; ++slashes) {
        ++at;
    }
    const size_t pathStart = at;
    while (at < length && !endsPath(text[at])) {
        ++at;
    }
    parts.path = part(pathStart, at);
    if (at < length && text[at] == '?') {
        const size_t queryStart = ++at;
        while (at < length && !(splitsFragment && text[at] == '#')) {
            ++at;
        }
        parts.query = part(queryStart, at);
    }
    // Without splitsFragment the index is already at the end here: "a?b#c" gives the query "b#c"
    // and no fragment.
    if (at < length && text[at] == '#') {
        parts.fragment = part(at + 1, length);
    }
    return parts;
}

}  // namespace qvr
