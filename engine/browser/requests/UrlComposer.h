#pragma once
// Rebuilding a URL from its parts: for display and history, and in the
// percent-encoded form sent to the proxy.
//
// Encoding keeps a printable character (32-126) when the part's class limit is
// at least the character's class and writes it as "%" and two upper-case
// hexadecimal digits otherwise; every other byte is always encoded.
//
//   class 0  the digits 0-9
//   class 1  the letters A-Z and a-z, "-" and "."
//   class 2  "+"
//   class 3  ! $ % & ' ( ) * , : ; = _ ~
//   class 4  / @
//   class 5  ?
//   class 6  space " # < > [ \ ] ^ ` { | }
//
// Limits: scheme 2, user and password 3, host 1, port 0, path 4, query and
// fragment 5.

#include <cstdint>
#include <string>

#include "engine/browser/requests/UrlParts.h"

namespace qvr {

enum class UrlForm {
    Display,  // as written, without the tail
    Server,   // each part encoded, the tail appended as it is
};

// The class of a byte; 7 for bytes outside 32-126.
int urlCharacterClass(unsigned char byte);

// The URL rebuilt from its parts: the scheme name, "://", user information,
// host, port, path, query and fragment. The display form names the scheme by
// its id ("http", "https", "ftp"; nothing for other ids); the server form uses
// the URL's own scheme text when it had one.
std::string composeUrl(const UrlParts& parts, UrlForm form);

// "host" or "host:port", encoded as in the server form.
std::string composeHint(const UrlParts& parts);

}  // namespace qvr
