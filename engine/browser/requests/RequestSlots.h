#pragma once
// The navigation-request slots that QVRWeb's own requests share: a request
// class keeps its NavRequest first, its table in `kTable`, its scheme id in
// `schemeId_` and its references in `references_`, and names
// `RequestSlots<itself>` a friend.

#include <cstdint>

#include "engine/browser/requests/NavRequest.h"
#include "engine/browser/ReferenceCount.h"

namespace qvrweb {

template <class Request>
struct RequestSlots {
    static constexpr int32_t kOk = 0;
    static constexpr int32_t kFailed = -1;

    static Request* self(qvr::NavRequest* request) { return reinterpret_cast<Request*>(request); }

    // The request behind `request`, or nullptr when it is of another class.
    static const Request* from(const qvr::NavRequest* request) {
        if (!request || request->table != &Request::kTable) {
            return nullptr;
        }
        return reinterpret_cast<const Request*>(request);
    }

    static int32_t addRef(qvr::NavRequest* request) { return self(request)->references_.add(); }

    static int32_t release(qvr::NavRequest* request) {
        Request* mine = self(request);
        return qvr::ReferenceCount::releaseLocal(mine, mine->references_);
    }

    static int32_t getScheme(qvr::NavRequest* request, int32_t* schemeId) {
        if (!schemeId) {
            return kFailed;
        }
        *schemeId = self(request)->schemeId_;
        return kOk;
    }

    // These requests never carry a fragment.
    static int32_t noFragment(qvr::NavRequest*, uint8_t* canCarry) {
        if (!canCarry) {
            return kFailed;
        }
        *canCarry = 0;
        return kOk;
    }
};

}  // namespace qvrweb
