/*
 * Serves navigations to files on the device, as a table of static slots over one object. start
 * sends requests of the two file schemes to openAndDeliver and other requests to
 * deliverLinkedPage, which looks for the address in the file opened last. Both paths map the file,
 * copy it to the heap, select record offsets in the copy and end in deliver, which wraps the copy
 * in a FileRecordSet for the sink. file_, mapping_ and name_ change together, and only after a new
 * file has passed its checks, so a refused file leaves the earlier one in use.
 */
#include "browser/FileFetcher.h"

#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>

#include "browser/DrovixPackage.h"
#include "browser/FileErrorReport.h"
#include "browser/FileRecordSet.h"
#include "browser/FileRequest.h"
#include "browser/FileSchemeFactory.h"
#include "browser/PageFile.h"
#include "engine/browser/LocalMemory.h"
#include "platform/Error.h"
#include "platform/shell/SpecialFolders.h"
#include "platform/text/WideText.h"

namespace qvrweb {

using qvr::LoaderSink;
using qvr::NavRequest;

namespace {

constexpr int32_t kServed = 0;  // delivered, or a failure reported to the sink
constexpr int32_t kNotServed = -1;
constexpr size_t kLongestName = 259;
// What the system says when asked to map a file of no bytes.
constexpr DWORD kErrFileInvalid = 1006;

constexpr std::u16string_view kPackageExtension = u"pdb";
constexpr std::u16string_view kSnapExtension = u".bxd";

// The comparison is case-sensitive and looks only at the last dot: news.pdb is a package, while
// news.PDB and news.pdb.bak are treated as pages.
bool isPackageName(std::u16string_view name) {
    const size_t dot = name.rfind(u'.');
    return dot != std::u16string_view::npos && name.substr(dot + 1) == kPackageExtension;
}

// The device path a request names: the path itself for "file"; for "snap"
// the page of that name in My Documents (made when missing).
std::u16string fileNameFor(const FileRequest& request, bool snap) {
    const std::u16string path = plat::ansiToWide(request.path());
    if (!snap) {
        return path;
    }
    const std::u16string folder = plat::shell::specialFolderPath(plat::shell::SpecialFolder::Personal);
    plat::createDirectory(folder);
    return folder + u"\\" + path + std::u16string(kSnapExtension);
}

// A read-only view of the whole file; null and the system's reason when the
// file can't be mapped (a file of no bytes can't).
std::shared_ptr<const plat::MappedFile> mapWholeFile(std::u16string_view name, DWORD* reason) {
    plat::MappedFile mapped = plat::MappedFile::open(name);
    if (!mapped.isOpen()) {
        *reason = plat::lastError();
        return nullptr;
    }
    if (mapped.size() == 0) {
        *reason = kErrFileInvalid;
        return nullptr;
    }
    return std::make_shared<const plat::MappedFile>(std::move(mapped));
}

// A file mapped and copied onto the local heap: the records are read from
// the copy from now on, which the engine may also write into.
struct MappedCopy {
    std::shared_ptr<const plat::MappedFile> view;
    uint8_t* copy = nullptr;
    size_t size = 0;
};

// Maps and copies the file; false after reporting error 33 to the sink.
bool mapAndCopy(std::u16string_view name, LoaderSink* sink, MappedCopy* out) {
    DWORD reason = 0;
    out->view = mapWholeFile(name, &reason);
    if (!out->view) {
        FileErrorReport::send(sink, kFileMapFailed, name, reason);
        return false;
    }
    out->size = out->view->size();
    // On success the caller owns the copy and must free it or pass it to deliver; on failure there
    // is none to free.
    out->copy = static_cast<uint8_t*>(qvr::memAlloc(out->size));
    if (!out->copy) {
        FileErrorReport::send(sink, kFileMapFailed, name, plat::kErrOutOfMemory);
        return false;
    }
    std::memcpy(out->copy, out->view->data(), out->size);
    return true;
}

// The records to deliver from a checked copy, or the error that refuses it.
struct Selection {
    std::vector<size_t> offsets;
    bool valid = false;
};

// Offsets are read only after the header has passed; until then valid stays false. No query is
// taken here, unlike in selectPage, because a package is delivered whole.
Selection selectPackage(const uint8_t* copy, size_t size) {
    Selection selection;
    if (!DrovixPackage::headerIsValid(copy, size)) {
        return selection;
    }
    selection.offsets = DrovixPackage::recordOffsets(copy, size);
    selection.valid = PageFile::recordsFitTogether(copy, selection.offsets);
    return selection;
}

Selection selectPage(const uint8_t* copy, size_t size, std::string_view query) {
    Selection selection;
    if (!PageFile::check(copy, size)) {
        return selection;
    }
    selection.offsets = PageFile::pick(copy, size, query);
    selection.valid = PageFile::recordsFitTogether(copy, selection.offsets);
    return selection;
}

}  // namespace

const qvr::FetcherTable FileFetcher::kTable = {
    &FileFetcher::addRef, &FileFetcher::release, &FileFetcher::start, &FileFetcher::cancel, &FileFetcher::resolveUrl,
};

qvr::Fetcher* FileFetcher::make() {
    // self and openFileName cast a Fetcher pointer straight to a FileFetcher. That holds only
    // while fetcher_ is the first member of a standard-layout class, where both share one address.
    static_assert(std::is_standard_layout_v<FileFetcher>, "the fetcher must start the record");
    FileFetcher* made = qvr::ReferenceCount::makeLocal<FileFetcher>();
    return made ? &made->fetcher_ : nullptr;
}

std::u16string FileFetcher::openFileName(const qvr::Fetcher* fetcher) {
    if (!fetcher || fetcher->table != &kTable) {
        return {};
    }
    return reinterpret_cast<const FileFetcher*>(fetcher)->name_;
}

FileFetcher* FileFetcher::self(qvr::Fetcher* fetcher) { return reinterpret_cast<FileFetcher*>(fetcher); }

int32_t FileFetcher::addRef(qvr::Fetcher* fetcher) { return self(fetcher)->references_.add(); }

int32_t FileFetcher::release(qvr::Fetcher* fetcher) {
    FileFetcher* file = self(fetcher);
    return qvr::ReferenceCount::releaseLocal(file, file->references_);
}

int32_t FileFetcher::start(qvr::Fetcher* fetcher, qvr::NavigationParams* params, LoaderSink* sink) {
    if (!params || !params->request || !sink) {
        return kNotServed;
    }
    NavRequest* request = params->request;
    int32_t scheme = 0;
    if (request->table->getScheme(request, &scheme) != 0) {
        return kNotServed;
    }
    const FileRequest* file = FileRequest::from(request);
    const int32_t fileScheme = FileSchemeFactory::fileSchemeId();
    const int32_t snapScheme = FileSchemeFactory::snapSchemeId();
    // An id of 0 means a scheme is not registered yet, so a request with scheme 0 must not match
    // it. from returns null for requests of other kinds, which then go the linked-page way.
    if (file && scheme != 0 && (scheme == fileScheme || scheme == snapScheme)) {
        return self(fetcher)->openAndDeliver(*file, scheme == snapScheme, sink);
    }
    return self(fetcher)->deliverLinkedPage(request, sink);
}

int32_t FileFetcher::cancel(qvr::Fetcher*) { return 0; }

int32_t FileFetcher::resolveUrl(qvr::Fetcher* fetcher, NavRequest*, const char* pageUrl, char** text, int32_t* length) {
    if (text) {
        *text = nullptr;
    }
    if (length) {
        *length = -1;
    }
    const FileFetcher* file = self(fetcher);
    if (!text || !length || !pageUrl || !*pageUrl || file->name_.empty()) {
        return -1;
    }
    // With a.bxd open and the page address p1 the text is file:a.bxd?p1, so the length reported is
    // 13 and 14 bytes are allocated.
    const std::string url = "file:" + plat::wideToAnsi(file->name_) + "?" + pageUrl;
    auto* copy = static_cast<char*>(qvr::memAlloc(url.size() + 1));
    if (!copy) {
        return -1;
    }
    std::memcpy(copy, url.c_str(), url.size() + 1);
    *text = copy;
    *length = static_cast<int32_t>(url.size());
    return 0;
}

int32_t FileFetcher::openAndDeliver(const FileRequest& request, bool snap, LoaderSink* sink) {
    const std::u16string name = fileNameFor(request, snap);
    if (name.size() > kLongestName) {
        FileErrorReport::send(sink, kFileOpenFailed, name, plat::kErrPathNotFound);
        // The sink has been told, so the result is kServed; kNotServed would send the engine on
        // with the request's own scheme.
        return kServed;
    }
    // mapAndCopy opens the file again by name. This handle tells a file that can't be opened from
    // one that can't be mapped, and is later kept in file_, which deliverLinkedPage tests.
    plat::File opened = plat::File::open(name, plat::kFileRead, plat::kShareRead, plat::FileDisposition::OpenExisting);
    if (!opened.isOpen()) {
        FileErrorReport::send(sink, kFileOpenFailed, name, plat::lastError());
        return kServed;
    }
    MappedCopy file;
    if (!mapAndCopy(name, sink, &file)) {
        return kServed;
    }
    const bool package = isPackageName(name);
    const Selection selection =
        package ? selectPackage(file.copy, file.size) : selectPage(file.copy, file.size, request.query());
    if (!selection.valid) {
        qvr::memFree(file.copy);
        FileErrorReport::send(sink, package ? kFileNotDrovix : kFileNotPageFile, name, 0);
        return kServed;
    }
    // A sound file takes the place of the one kept so far.
    file_ = std::move(opened);
    // mapping_ takes its reference here, before file.view is moved away in the call below.
    mapping_ = file.view;
    name_ = name;
    return deliver(sink, std::move(file.view), file.copy, selection.offsets, name);
}

int32_t FileFetcher::deliverLinkedPage(NavRequest* request, LoaderSink* sink) {
    if (!file_.isOpen()) {
        return kNotServed;
    }
    char* url = nullptr;
    int32_t urlLength = 0;
    if (request->table->getUrl(request, &url, &urlLength) != 0 || !url) {
        qvr::memFree(url);
        return kNotServed;
    }
    // The text from getUrl is this function's to free, so it is copied into a string and released
    // before the several returns below.
    const std::string address(url);
    qvr::memFree(url);

    MappedCopy file;
    // The file is mapped and copied anew for each linked page, because an earlier copy belongs to
    // its record set and the engine may have written into it.
    if (!mapAndCopy(name_, sink, &file)) {
        return kServed;
    }
    std::optional<size_t> start;
    if (!address.empty() && PageFile::check(file.copy, file.size)) {
        start = PageFile::findPage(file.copy, file.size, address);
    }
    std::vector<size_t> offsets;
    if (start) {
        offsets = PageFile::pageAt(file.copy, file.size, *start);
    }
    // Empty offsets cover an empty address, a file that fails the page check and an address that
    // is not found. Nothing is reported to the sink, which leaves the engine free to try the
    // request's own scheme.
    if (offsets.empty() || !PageFile::recordsFitTogether(file.copy, offsets)) {
        qvr::memFree(file.copy);
        return kNotServed;
    }
    return deliver(sink, std::move(file.view), file.copy, offsets, name_);
}

int32_t FileFetcher::deliver(LoaderSink* sink, std::shared_ptr<const plat::MappedFile> view, uint8_t* copy,
                             const std::vector<size_t>& offsets, const std::u16string& name) {
    // Create takes the copy over even when it fails, so no path below frees it directly.
    FileRecordSet* set = FileRecordSet::Create(&fetcher_, std::move(view), copy);
    bool complete = set != nullptr;
    for (size_t i = 0; complete && i < offsets.size(); ++i) {
        complete = set->Append(offsets[i]);
    }
    if (!complete) {
        if (set) {
            set->Release();
        }
        FileErrorReport::send(sink, kFileMapFailed, name, plat::kErrOutOfMemory);
        return kServed;
    }
    // The records go first, then completion, then the end. The set holds its own reference on the
    // fetcher, so the fetcher outlives this call for as long as the loader keeps the set.
    sink->table->onRecords(sink, set, &fetcher_);
    sink->table->onComplete(sink);
    sink->table->onEnd(sink);
    // The loader holds its own reference when it keeps the set.
    set->Release();
    return kServed;
}

}  // namespace qvrweb
