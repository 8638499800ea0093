#include "engine/browser/schemes/SchemeRegistry.h"

#include <cstring>

namespace qvr {

namespace {

constexpr int32_t kEntriesStep = 8;

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isSchemeCharacter(char c) { return isLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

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

SchemeRegistry::SchemeRegistry() { arrayInit(&entries_, sizeof(Entry), 0, kEntriesStep); }

SchemeRegistry::~SchemeRegistry() {
    for (int32_t i = 0; i < count(); ++i) {
        SchemeFactory* factory = entryAt(i)->factory;
        factory->table->release(factory);
    }
    arrayFree(&entries_, false);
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
    const int32_t given = id ? *id : 0;
    const int32_t assigned =
        given != 0 ? given : static_cast<int32_t>(kAssignedSchemeIdBit | static_cast<uint32_t>(count() + 1));
    factory->table->addRef(factory);
    const Entry entry{name, static_cast<int32_t>(length), assigned, factory};
    if (arrayAppend(&entries_, &entry, 1) < 0) {
        factory->table->release(factory);
        return 0;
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
        for (int32_t i = 0; i < count() && !found; ++i) {
            const Entry* entry = entryAt(i);
            if (entry->length == scheme.length && sameName(entry->name, url, scheme.length)) {
                found = entry;
            }
        }
    }
    if (found) {
        *match = {found->factory, found->id, scheme.length};
    } else {
        *match = {entryAt(0)->factory, 0, 0};
    }
    match->factory->table->addRef(match->factory);
    return true;
}

}  // namespace qvr

int32_t RegisterSchemeFactory(qvr::SchemeFactory* factory, const char* name, int32_t* id) {
    return qvr::SchemeRegistry::process().add(factory, name, id);
}
