#pragma once
// The base of a scheme factory that lives for the whole process: one object
// per factory class, whose AddRef and Release answer 1 and which is never
// freed. The factory class derives from ProcessSchemeFactory<itself>, names
// it a friend and supplies what its requests and fetchers are:
//
//   static int32_t makeRequest(const char* url, int32_t schemeId, int32_t schemeLength, NavRequest** request);
//       the request with one reference; 0, or -1 and none
//   static Fetcher* makeFetcher(NavRequest* request);
//       a fetcher with one reference for the caller, or nullptr

#include <atomic>
#include <cstdint>

#include "engine/browser/schemes/SchemeFactory.h"
#include "engine/browser/schemes/SchemeRegistry.h"

namespace qvr {

template <class Factory>
class ProcessSchemeFactory {
public:
    // The factory object.
    static SchemeFactory* factory() {
        static SchemeFactory object{&kTable};
        return &object;
    }

protected:
    // Registers the factory with the process's registry for `name`, under the
    // id `known` holds, or under a new one (kept in `known`) when it holds 0.
    // True when the registry took it. The caller keeps registrations apart.
    static bool registerName(const char* name, std::atomic<int32_t>& known) {
        int32_t id = known.load();
        const int32_t given = RegisterSchemeFactory(factory(), name, &id);
        if (given == 0) {
            return false;
        }
        known.store(given);
        return true;
    }

private:
    static constexpr int32_t kFailed = -1;

    static int32_t addRef(SchemeFactory*) { return 1; }
    static int32_t release(SchemeFactory*) { return 1; }

    // 2: clears word 0 of the parameters and makes the request into it.
    static int32_t createRequest(SchemeFactory*, const char* url, int32_t schemeId, int32_t schemeLength,
                                 NavigationParams* params) {
        if (!params) {
            return kFailed;
        }
        params->request = nullptr;
        return Factory::makeRequest(url, schemeId, schemeLength, &params->request);
    }

    // 3
    static int32_t createFetcher(SchemeFactory*, NavRequest* request, Fetcher** fetcher) {
        if (!fetcher) {
            return kFailed;
        }
        *fetcher = Factory::makeFetcher(request);
        return *fetcher ? 0 : kFailed;
    }

    static inline const SchemeFactoryTable kTable = {
        &ProcessSchemeFactory::addRef,
        &ProcessSchemeFactory::release,
        &ProcessSchemeFactory::createRequest,
        &ProcessSchemeFactory::createFetcher,
    };
};

}  // namespace qvr
