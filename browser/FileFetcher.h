#pragma once
// The fetcher of page files. Start on a "file" or "snap" request opens the
// file, maps it, copies it, checks it, picks the page the request asks for
// and hands that page with its sub-resources to the loader, all on the
// calling thread. A file whose name ends in ".pdb" (exactly) is a Drovix
// package and is delivered whole.
//
// The fetcher keeps its last file open and mapped until it opens another one
// or is released. Start on a request of any other scheme (a link followed
// from a page of the file) is served from that file when the file has a page
// of that address; otherwise the result is -1 and the engine goes on with the
// request's own scheme.
//
// Slots (Fetcher.h):
//   2  Start       0 served, or a failure reported to the sink (LoaderOnError
//                  ends the navigation); -1 not served and nothing reported
//   3  Cancel      nothing to stop: everything happens inside Start
//   4  ResolveUrl  "file:" + the open file's name (8-bit) + "?" + the page's
//                  address, a fresh text, the length without the NUL; none,
//                  length -1 and -1 without an address or an open file
// The object has no lock: it is used on the thread that navigates.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/browser/ReferenceCount.h"
#include "engine/browser/page/Loader.h"
#include "engine/browser/requests/Fetcher.h"
#include "platform/fs/File.h"

namespace qvrweb {

class FileRequest;

class FileFetcher {
public:
    // A new fetcher with one reference; nullptr without memory.
    static qvr::Fetcher* make();

    // The name of the file a fetcher keeps open; empty when none (or when
    // `fetcher` is no file fetcher).
    static std::u16string openFileName(const qvr::Fetcher* fetcher);

private:
    friend class qvr::ReferenceCount;
    FileFetcher() = default;
    ~FileFetcher() = default;
    static const qvr::FetcherTable kTable;
    static FileFetcher* self(qvr::Fetcher* fetcher);

    static int32_t addRef(qvr::Fetcher* fetcher);
    static int32_t release(qvr::Fetcher* fetcher);
    static int32_t start(qvr::Fetcher* fetcher, qvr::NavigationParams* params, qvr::LoaderSink* sink);
    static int32_t cancel(qvr::Fetcher* fetcher);
    static int32_t resolveUrl(qvr::Fetcher* fetcher, qvr::NavRequest* request, const char* pageUrl, char** text,
                              int32_t* length);

    int32_t openAndDeliver(const FileRequest& request, bool snap, qvr::LoaderSink* sink);
    int32_t deliverLinkedPage(qvr::NavRequest* request, qvr::LoaderSink* sink);
    int32_t deliver(qvr::LoaderSink* sink, std::shared_ptr<const plat::MappedFile> view, uint8_t* copy,
                    const std::vector<size_t>& offsets, const std::u16string& name);

    qvr::Fetcher fetcher_{&kTable};
    plat::File file_;                                  // closed when none
    std::shared_ptr<const plat::MappedFile> mapping_;  // null when none
    std::u16string name_;                              // of the open file
    qvr::ReferenceCount references_;
};

}  // namespace qvrweb
