/*
 * Builds the requests of the built-in pages and compares them. Making one stores the scheme id,
 * splits the copied URL and settles the page kind, so the fetcher later reads finished fields. The
 * split parts point into the request's own text, which therefore lives until the destructor frees
 * it.
 */
#include "browser/LocalRequest.h"

#include <cstring>

#include "engine/browser/LocalMemory.h"

namespace qvrweb {

using qvr::memFree;
using qvr::NavRequest;

namespace {

constexpr int32_t kOk = 0;

struct HostName {
    std::string_view name;
    BuiltInPageKind kind;
};

// The order decides between names with a common start: "s" gives SNAPSHOT, while "sp" gets past it
// and gives SPLASH. Names must be in upper case, since only the host's letters are folded.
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

const qvr::NavRequestTable LocalRequest::kTable =
    Slots::table(false, &LocalRequest::compare, &Slots::copyUrl<true>, &Slots::copyUrl<true>);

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
    // A negative length becomes 0 here, as converting it directly to size_t would give a huge one.
    const size_t schemeNameLength = schemeLength > 0 ? static_cast<size_t>(schemeLength) : 0;
    return Slots::make(url, kMaxUrlLength, false, request, [&](LocalRequest& made, size_t length) {
        made.schemeId_ = schemeId;
        // The length must be set before url() is called, because that view is built from it, and
        // the parts must be split before host() is read below.
        made.length_ = length;
        made.parts_ = qvr::splitPathUrl(made.url(), schemeNameLength, true);
        switch (role) {
        case LocalSchemeRole::Splash: made.kind_ = BuiltInPageKind::Splash; break;
        case LocalSchemeRole::About: made.kind_ = BuiltInPageKind::About; break;
        case LocalSchemeRole::Help: made.kind_ = BuiltInPageKind::Help; break;
        case LocalSchemeRole::ByHost: made.kind_ = kindForHost(made.host()); break;
        }
    });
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
    // getUrl gave a fresh copy that belongs to this method, so it is freed only after the
    // comparison has read it.
    memFree(theirs);
    return same ? qvr::kSameDocument : qvr::kDifferentDocument;
}

}  // namespace qvrweb
