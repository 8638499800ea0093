/*
 * Registers the two file schemes with the engine and makes requests and fetchers for them on
 * demand.
 */
#include "browser/FileSchemeFactory.h"

#include <atomic>
#include <mutex>

#include "browser/FileFetcher.h"
#include "browser/FileRequest.h"

namespace qvrweb {

namespace {

// The scheme names stay with the engine's registry for the whole process.
constexpr const char* kFileScheme = "file";
constexpr const char* kSnapScheme = "snap";

// 0 means not registered. The ids are atomic so that they can be read without taking the mutex.
std::atomic<int32_t> fileId{0};
std::atomic<int32_t> snapId{0};
std::mutex registration;

}  // namespace

int32_t FileSchemeFactory::fileSchemeId() { return fileId.load(); }

int32_t FileSchemeFactory::snapSchemeId() { return snapId.load(); }

bool FileSchemeFactory::registerSchemes() {
    // Without the lock two callers could both see 0 and register a name twice. A name whose id is
    // still 0 is tried again on the next call.
    std::lock_guard guard(registration);
    if (fileId.load() == 0) {
        registerName(kFileScheme, fileId);
    }
    if (snapId.load() == 0) {
        registerName(kSnapScheme, snapId);
    }
    return fileId.load() != 0 && snapId.load() != 0;
}

int32_t FileSchemeFactory::makeRequest(const char* url, int32_t schemeId, int32_t, qvr::NavRequest** request) {
    return FileRequest::make(url, schemeId, request);
}

qvr::Fetcher* FileSchemeFactory::makeFetcher(qvr::NavRequest*) { return FileFetcher::make(); }

bool RegisterFileSchemes() { return FileSchemeFactory::registerSchemes(); }

}  // namespace qvrweb
