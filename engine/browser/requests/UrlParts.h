#pragma once
// Splitting a URL into its parts without copying them. Pure: no allocation,
// no I/O; every part points into the text it was split from.
//
//   [scheme][:][//][user[:password]@]host[:port][/path][?query][#fragment][\x01tail]
//
// The tail runs from a byte 0x01 to the end of the text, the 0x01 included:
// data that the browser appends to a URL (such as form data) and that travels
// with the request.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qvr {

// One part of a URL: none when `text` is nullptr; a part can be present and
// empty (as the port of "host:").
struct UrlPart {
    const char* text = nullptr;
    size_t length = 0;

    bool present() const { return text != nullptr; }
    std::string_view view() const { return text ? std::string_view(text, length) : std::string_view(); }
};

struct UrlParts {
    int32_t schemeId = 0;
    UrlPart scheme;  // the URL's own scheme text; none when it had no scheme
    UrlPart user;
    UrlPart password;
    UrlPart host;
    UrlPart port;      // the digits, without ":"
    UrlPart path;      // from the first "/" after the host, "/" included
    UrlPart query;     // after "?", without it
    UrlPart fragment;  // after "#", without it
    UrlPart tail;      // from the byte 0x01 to the end, the 0x01 included
};

// True for the scheme ids a URL can be split for: 0 (no or an unknown scheme),
// http, https, ftp and mailto.
bool isUrlSchemeId(int32_t schemeId);

// Splits `text` for the scheme id the resolver found. For http, https, ftp and
// mailto the scheme part is the text's first 4, 5, 3 or 6 characters. Scheme
// id 0 becomes ftp when the host begins with the letters "ftp" in any case,
// else http.
UrlParts parseUrl(std::string_view text, int32_t schemeId);

// Splits a URL of a scheme whose URLs name a path and nothing else of an
// authority (the browser program's page files and built-in pages):
//
//   [scheme][:][//]path[?query][#fragment]
//
// The scheme part is the text's first `schemeLength` characters (all of a
// shorter text); one ":" and up to two "/" after it are passed over. The path
// runs to the first "?", or the first "#" when `splitsFragment`; the query
// from after "?" to the first "#" (to the end when not `splitsFragment`); the
// fragment from after "#" to the end. Only those four parts are set; the
// scheme id stays 0.
UrlParts splitPathUrl(std::string_view text, size_t schemeLength, bool splitsFragment);

}  // namespace qvr
