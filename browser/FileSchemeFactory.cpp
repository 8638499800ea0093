#include "browser/FileSchemeFactory.h"

#include <atomic>
#include <mutex>

#include "browser/FileFetcher.h"
#include "browser/FileRequest.h"
#include "engine/browser/schemes/SchemeRegistry.h"

namespace qvrweb {

namespace {

// The scheme names stay with the engine's registry for the whole process.
constexpr const char* kFileScheme = "file";
constexpr const char* kSnapScheme = "snap";

std::atomic<int32_t> fileId{0};
std::atomic<int32_t> snapId{0};
std::mutex registration;

}  // namespace

const qvr::SchemeFactoryTable FileSchemeFactory::kTable = {
    &FileSchemeFactory::addRef,
    &FileSchemeFactory::release,
    &FileSchemeFactory::createRequest,
    &FileSchemeFactory::createFetcher,
};

qvr::SchemeFactory* FileSchemeFactory::factory() {
    static qvr::SchemeFactory object{&kTable};
    return &object;
}

int32_t FileSchemeFactory::fileSchemeId() { return fileId.load(); }

int32_t FileSchemeFactory::snapSchemeId() { return snapId.load(); }

bool FileSchemeFactory::registerSchemes() {
    std::lock_guard guard(registration);
    if (fileId.load() == 0) {
        int32_t id = 0;
        fileId.store(RegisterSchemeFactory(factory(), kFileScheme, &id));
    }
    if (snapId.load() == 0) {
        int32_t id = 0;
        snapId.store(RegisterSchemeFactory(factory(), kSnapScheme, &id));
    }
    return fileId.load() != 0 && snapId.load() != 0;
}

int32_t FileSchemeFactory::addRef(qvr::SchemeFactory*) { return 1; }

int32_t FileSchemeFactory::release(qvr::SchemeFactory*) { return 1; }

int32_t FileSchemeFactory::createRequest(qvr::SchemeFactory*, const char* url, int32_t schemeId, int32_t,
                                         qvr::NavigationParams* params) {
    if (!params) {
        return -1;
    }
    params->request = nullptr;
    return FileRequest::make(url, schemeId, &params->request);
}

int32_t FileSchemeFactory::createFetcher(qvr::SchemeFactory*, qvr::NavRequest*, qvr::Fetcher** fetcher) {
    if (!fetcher) {
        return -1;
    }
    *fetcher = FileFetcher::make();
    return *fetcher ? 0 : -1;
}

bool RegisterFileSchemes() { return FileSchemeFactory::registerSchemes(); }

}  // namespace qvrweb
