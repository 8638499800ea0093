#pragma once
// The scheme factory of page files, one object for the process. It serves
// "file", for any path of the device, and "snap", a short form for an
// imported page ".bxd" in My Documents named without folder and extension.
// Its requests are FileRequests and every request gets a new FileFetcher.
// AddRef and Release answer 1; the object is never freed.

#include <cstdint>

#include "engine/browser/schemes/ProcessSchemeFactory.h"
#include "engine/browser/schemes/SchemeFactory.h"

namespace qvrweb {

class FileSchemeFactory : public qvr::ProcessSchemeFactory<FileSchemeFactory> {
public:
    // The ids the engine gave "file" and "snap"; 0 before they are registered.
    static int32_t fileSchemeId();
    static int32_t snapSchemeId();

    // Registers the factory for "file" and then for "snap", each with an id
    // the engine assigns, and keeps both ids. Once per process: later calls
    // only report whether both are registered.
    static bool registerSchemes();

private:
    friend class qvr::ProcessSchemeFactory<FileSchemeFactory>;
    // A FileRequest with one reference; 0, or -1 and none.
    static int32_t makeRequest(const char* url, int32_t schemeId, int32_t schemeLength, qvr::NavRequest** request);
    // A new FileFetcher with one reference; nullptr without memory.
    static qvr::Fetcher* makeFetcher(qvr::NavRequest* request);
};

// Registers the "file" and "snap" schemes with the engine (see
// FileSchemeFactory::registerSchemes). Done before the first navigation.
bool RegisterFileSchemes();

}  // namespace qvrweb
