#include "browser/LocalRequest.h"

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
constexpr size_t kMostSlashes = 2;

struct HostName {
    std::string_view name;
    BuiltInPageKind kind;
};

constexpr HostName kHostNames[] = {
    {"SNAPSHOT", BuiltInPageKind::Snapshot}, {"BOOKMARK", BuiltInPageKind::Bookmark},
    {"OFFLINE", BuiltInPageKind::Offline},   {"HELP", BuiltInPageKind::Help},
    {"SPLASH", BuiltInPageKind::Splash},     {"PREFS", BuiltInPageKind::Prefs},
    {"ABOUT", BuiltInPageKind::About},
};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// True when the host's characters equal the name's first ones without case;
// a host longer than the name never matches.
bool hostMatches(std::string_view host, std::string_view name) {
    if (host.size() > name.size()) {
        return false;
    }
    for (size_t i = 0; i < host.size(); ++i) {
        if (upper(host[i]) != name[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

const qvr::NavRequestTable LocalRequest::kTable = {
    &Slots::addRef,  &Slots::release, &Slots::getScheme, &Slots::noFragment,
    &LocalRequest::compare, &LocalRequest::getUrl,  &LocalRequest::getUrl,    nullptr,
    nullptr,                nullptr,                nullptr,                  nullptr,
};

BuiltInPageKind LocalRequest::kindForHost(std::string_view host) {
    for (const HostName& entry : kHostNames) {
        if (hostMatches(host, entry.name)) {
            return entry.kind;
        }
    }
    return BuiltInPageKind::Resource;
}

int32_t LocalRequest::make(const char* url, int32_t schemeId, int32_t schemeLength, LocalSchemeRole role,
                           NavRequest** request) {
    static_assert(std::is_standard_layout_v<LocalRequest>, "the request must start the record");
    if (!request) {
        return kFailed;
    }
    *request = nullptr;
    if (!url) {
        return kFailed;
    }
    const size_t length = strnlen(url, kMaxUrlLength + 1);
    if (length == 0 || length > kMaxUrlLength) {
        return kFailed;
    }
    auto* text = static_cast<char*>(memAlloc(length + 1));
    if (!text) {
        return kFailed;
    }
    std::memcpy(text, url, length + 1);
    auto* made = qvr::ReferenceCount::makeLocal<LocalRequest>();
    if (!made) {
        memFree(text);
        return kFailed;
    }
    made->schemeId_ = schemeId;
    made->text_ = text;
    made->length_ = length;
    made->split(schemeLength > 0 ? static_cast<size_t>(schemeLength) : 0);
    switch (role) {
    case LocalSchemeRole::Splash: made->kind_ = BuiltInPageKind::Splash; break;
    case LocalSchemeRole::About: made->kind_ = BuiltInPageKind::About; break;
    case LocalSchemeRole::Help: made->kind_ = BuiltInPageKind::Help; break;
    case LocalSchemeRole::ByHost: made->kind_ = kindForHost(made->host()); break;
    }
    *request = &made->request_;
    return kOk;
}

void LocalRequest::split(size_t schemeLength) {
    size_t at = schemeLength < length_ ? schemeLength : length_;
    if (at < length_ && text_[at] == ':') {
        ++at;
    }
    for (size_t slashes = 0; slashes < kMostSlashes && at < length_ && text_[at] == '/'; ++slashes) {
        ++at;
    }
    hostStart_ = at;
    while (at < length_ && text_[at] != '?' && text_[at] != '#') {
        ++at;
    }
    hostLength_ = at - hostStart_;
    if (at < length_ && text_[at] == '?') {
        hasQuery_ = true;
        queryStart_ = ++at;
        while (at < length_ && text_[at] != '#') {
            ++at;
        }
        queryLength_ = at - queryStart_;
    }
    if (at < length_ && text_[at] == '#') {
        hasFragment_ = true;
        fragmentStart_ = at + 1;
        fragmentLength_ = length_ - fragmentStart_;
    }
}

const LocalRequest* LocalRequest::from(const NavRequest* request) { return Slots::from(request); }

LocalRequest::~LocalRequest() { memFree(text_); }

int32_t LocalRequest::compare(NavRequest* request, NavRequest* other) {
    if (!other) {
        return qvr::kDifferentDocument;
    }
    const LocalRequest* mine = Slots::self(request);
    int32_t otherScheme = 0;
    if (other->table->getScheme(other, &otherScheme) != kOk || otherScheme != mine->schemeId_) {
        return qvr::kDifferentDocument;
    }
    char* theirs = nullptr;
    int32_t theirLength = 0;
    if (other->table->getUrl(other, &theirs, &theirLength) != kOk || !theirs) {
        memFree(theirs);
        return qvr::kDifferentDocument;
    }
    const bool same = std::strcmp(theirs, mine->text_) == 0;
    memFree(theirs);
    return same ? qvr::kSameDocument : qvr::kDifferentDocument;
}

int32_t LocalRequest::getUrl(NavRequest* request, char** text, int32_t* length) {
    if (!text || !length) {
        return kFailed;
    }
    *text = nullptr;
    *length = 0;
    const LocalRequest* mine = Slots::self(request);
    auto* copy = static_cast<char*>(memAlloc(mine->length_ + 1));
    if (!copy) {
        return kFailed;
    }
    std::memcpy(copy, mine->text_, mine->length_ + 1);
    *text = copy;
    *length = static_cast<int32_t>(mine->length_ + 1);
    return kOk;
}

}  // namespace qvrweb
