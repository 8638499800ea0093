#include "browser/FileRequest.h"

#include <cstring>
#include <type_traits>

#include "engine/browser/LocalMemory.h"

namespace qvrweb {

using qvr::memAlloc;
using qvr::memFree;
using qvr::NavRequest;

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kFailed = -1;
constexpr size_t kSchemeNameLength = 4;  // "file" and "snap"
constexpr size_t kMostSlashes = 2;

}  // namespace

const qvr::NavRequestTable FileRequest::kTable = {
    &Slots::addRef, &Slots::release, &Slots::getScheme, &Slots::noFragment,
    &FileRequest::compare, &FileRequest::getUrl, &FileRequest::getExtra, nullptr,
    nullptr, nullptr, nullptr, nullptr,
};

int32_t FileRequest::make(const char* url, int32_t schemeId, NavRequest** request) {
    static_assert(std::is_standard_layout_v<FileRequest>, "the request must start the record");
    if (!request) {
        return kFailed;
    }
    *request = nullptr;
    if (!url) {
        return kFailed;
    }
    const size_t length = strnlen(url, kMaxUrlLength + 1);
    if (length > kMaxUrlLength) {
        return kFailed;
    }
    auto* text = static_cast<char*>(memAlloc(length + 1));
    if (!text) {
        return kFailed;
    }
    std::memcpy(text, url, length + 1);
    auto* made = qvr::ReferenceCount::makeLocal<FileRequest>();
    if (!made) {
        memFree(text);
        return kFailed;
    }
    made->schemeId_ = schemeId;
    made->text_ = text;
    made->length_ = length;

    size_t at = length < kSchemeNameLength ? length : kSchemeNameLength;
    if (at < length && text[at] == ':') {
        ++at;
    }
    for (size_t slashes = 0; slashes < kMostSlashes && at < length && text[at] == '/'; ++slashes) {
        ++at;
    }
    const char* question = static_cast<const char*>(std::memchr(text + at, '?', length - at));
    const size_t pathEnd = question ? static_cast<size_t>(question - text) : length;
    made->path_ = text + at;
    made->pathLength_ = pathEnd - at;
    if (question) {
        made->query_ = question + 1;
        made->queryLength_ = length - pathEnd - 1;
    }
    *request = &made->request_;
    return kOk;
}

const FileRequest* FileRequest::from(const NavRequest* request) { return Slots::from(request); }

FileRequest::~FileRequest() { memFree(text_); }

int32_t FileRequest::compare(NavRequest* request, NavRequest* other) {
    if (!other) {
        return qvr::kDifferentDocument;
    }
    int32_t otherScheme = 0;
    if (other->table->getScheme(other, &otherScheme) != kOk) {
        return qvr::kDifferentDocument;
    }
    const FileRequest* mine = Slots::self(request);
    if (otherScheme != mine->schemeId_) {
        return qvr::kOtherScheme;
    }
    const FileRequest* theirs = from(other);
    return theirs && theirs->url() == mine->url() ? qvr::kSameDocument : qvr::kDifferentDocument;
}

int32_t FileRequest::getUrl(NavRequest* request, char** text, int32_t* length) {
    if (!text || !length) {
        return kFailed;
    }
    *text = nullptr;
    *length = 0;
    const FileRequest* mine = Slots::self(request);
    auto* copy = static_cast<char*>(memAlloc(mine->length_ + 1));
    if (!copy) {
        return kFailed;
    }
    std::memcpy(copy, mine->text_, mine->length_ + 1);
    *text = copy;
    *length = static_cast<int32_t>(mine->length_);
    return kOk;
}

int32_t FileRequest::getExtra(NavRequest*, char** text, int32_t* length) {
    if (text) {
        *text = nullptr;
    }
    if (length) {
        *length = -1;
    }
    return kFailed;
}

}  // namespace qvrweb
