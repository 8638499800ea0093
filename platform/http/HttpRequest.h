#pragma once
// One plain HTTP request, as the suite's reachability check sends it: a GET of
// a path on a host and port with a given agent text. The request is bounded in
// time; nothing of the reply is kept.

#include <cstdint>
#include <string_view>

#include "platform/Types.h"

namespace plat {

class HttpRequest {
public:
    // 0 when the request was sent and a reply came back (any HTTP status);
    // otherwise an error code: kErrFileNotFound (the host name is unknown),
    // kErrTimeout, kErrAccessDenied (refused or failed connection).
    static DWORD get(std::u16string_view agent, std::u16string_view host, uint16_t port, std::u16string_view path,
                     uint32_t timeoutMs, long* httpStatus = nullptr);
};

}  // namespace plat
