#pragma once
// The scheme factory of the built-in pages, one object for the process. It
// serves "res", "puma" and "local" (one scheme under three names, sharing an
// id) and "splash", "about" and "help", each under its own id. Its requests
// are LocalRequests and every request gets the one LocalPageFetcher.
// AddRef and Release answer 1; the object is never freed.

#include <cstdint>

#include "engine/browser/schemes/ProcessSchemeFactory.h"
#include "engine/browser/schemes/SchemeFactory.h"

namespace qvrweb {

class LocalSchemeFactory : public qvr::ProcessSchemeFactory<LocalSchemeFactory> {
public:
    // The ids the engine gave the schemes; 0 before they are registered.
    static int32_t resSchemeId();  // also "puma" and "local"
    static int32_t splashSchemeId();
    static int32_t aboutSchemeId();
    static int32_t helpSchemeId();
    // True for a registered id of one of the six schemes.
    static bool isLocalScheme(int32_t schemeId);

    // Registers "res" with an id the engine assigns, then "puma" and "local"
    // with that id, then "splash", "about" and "help" each with an id of its
    // own, and keeps the ids. Once per process: later calls only report
    // whether all are registered.
    static bool registerSchemes();

private:
    friend class qvr::ProcessSchemeFactory<LocalSchemeFactory>;
    // A LocalRequest with one reference; 0, or -1 and none (an empty URL
    // gives none).
    static int32_t makeRequest(const char* url, int32_t schemeId, int32_t schemeLength, qvr::NavRequest** request);
    // The process's LocalPageFetcher.
    static qvr::Fetcher* makeFetcher(qvr::NavRequest* request);
};

// Registers the built-in page schemes with the engine (see
// LocalSchemeFactory::registerSchemes). Done at start-up, before the "file"
// and "snap" schemes and before the first navigation.
bool RegisterLocalSchemes();

}  // namespace qvrweb
