/*
 * Maps the text before a URL's colon to a factory and an id. Registration appends to a list; a
 * lookup scans the scheme, walks the list in order without regard to ASCII case, and falls back to
 * the first entry. Whoever registers first therefore also receives URLs with no scheme or an
 * unknown one.
 */
#include "engine/browser/schemes/SchemeRegistry.h"

#include <cstring>
#include <new>

namespace qvr {

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isSchemeCharacter(char c) { return isLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Reads exactly `length` characters of both texts, so the caller must know that both are that
// long; the URL goes on after its scheme.
bool sameName(const char* a, const char* b, int32_t length) {
    for (int32_t i = 0; i < length; ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

UrlScheme scanUrlScheme(std::string_view url) {
    if (url.empty() || !isLetter(url[0])) {
        return {};
    }
    size_t at = 1;
    while (at < url.size() && isSchemeCharacter(url[at])) {
        ++at;
    }
    // Keeps the casts to int32_t below from overflowing.
    if (at > static_cast<size_t>(INT32_MAX)) {
        return {};
    }
    if (at == url.size()) {
        return {static_cast<int32_t>(at), false};
    }
    if (url[at] == ':') {
        return {static_cast<int32_t>(at), true};
    }
    return {};
}

SchemeRegistry& SchemeRegistry::process() {
    // Never destroyed: factories registered by other modules may be gone by
    // the time static objects are torn down.
    static SchemeRegistry* registry = new SchemeRegistry;
    return *registry;
}

int32_t SchemeRegistry::add(SchemeFactory* factory, const char* name, int32_t* id) {
    if (!factory || !factory->table || !name || name[0] == '\0') {
        return 0;
    }
    const size_t length = strnlen(name, static_cast<size_t>(INT32_MAX));
    if (length >= static_cast<size_t>(INT32_MAX)) {
        return 0;
    }
    // An id passed in is used as it is, with no check for duplicates. Without one, the seventh
    // entry gets 0x80000007, which is negative as int32_t, so callers must test for 0 and not for
    // the sign. Entries are never removed, so the count yields a new number each time.
    const int32_t given = id ? *id : 0;
    const int32_t assigned =
        given != 0 ? given : static_cast<int32_t>(kAssignedSchemeIdBit | static_cast<uint32_t>(count() + 1));
    try {
        entries_.push_back(Entry{name, static_cast<int32_t>(length), assigned, CountedReference(factory)});
    } catch (const std::bad_alloc&) {
        return 0;  // the entry's reference went with it
    }
    if (id) {
        *id = assigned;
    }
    return assigned;
}

bool SchemeRegistry::find(const char* url, Match* match) const {
    if (!url || !match || count() == 0) {
        return false;
    }
    const UrlScheme scheme = scanUrlScheme(url);
    const Entry* found = nullptr;
    if (scheme.length > 0) {
        for (const Entry& entry : entries_) {
            // Comparing lengths first keeps a name from matching as a mere prefix: "http" is not
            // taken for "https".
            if (entry.length == scheme.length && sameName(entry.name, url, scheme.length)) {
                found = &entry;
                break;
            }
        }
    }
    // An unregistered scheme is reported with length 0 although the scan found one: "localhost:80"
    // scans as a scheme of length 9, yet goes to the first entry with id 0 and length 0.
    if (found) {
        *match = {found->factory, found->id, scheme.length};
    } else {
        *match = {entries_.front().factory, 0, 0};
    }
    // The match holds a bare pointer, so the caller's reference is added by hand; the caller must
    // release it.
    match->factory->table->addRef(match->factory);
    return true;
}

}  // namespace qvr

int32_t RegisterSchemeFactory(qvr::SchemeFactory* factory, const char* name, int32_t* id) {
    return qvr::SchemeRegistry::process().add(factory, name, id);
}
