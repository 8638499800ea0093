#pragma once
// The registry of scheme factories: which factory serves a URL scheme, and
// under which id. Entries stay in registration order and are never removed;
// each holds one reference on its factory. The first entry of a name is the
// one that counts, and a URL without a scheme or with an unknown one goes to
// the factory of the first entry, with id 0.
//
// The registry has no lock: every registration is made before the first
// navigation, and lookups then only read it, from whatever thread navigates
// or ends a navigation.

#include <cstdint>
#include <string_view>

#include "engine/browser/LocalAllocator.h"
#include "engine/browser/schemes/SchemeFactory.h"
#include "engine/support/CountedReference.h"

namespace qvr {

// The scheme at the start of a URL: a letter followed by letters, digits, "+"
// or "-", then ":". A text made only of such characters (no ":") counts as a
// scheme of its whole length, so that a bare word can name a scheme.
struct UrlScheme {
    int32_t length = 0;          // 0: no scheme
    bool endsWithColon = false;  // false for a bare word
};

// Pure: finds the scheme of an 8-bit URL.
UrlScheme scanUrlScheme(std::string_view url);

// Ids given to schemes registered without one: (number of schemes + 1) with
// this bit set.
inline constexpr uint32_t kAssignedSchemeIdBit = 0x80000000u;

class SchemeRegistry {
public:
    // What a lookup found: the factory (with one reference for the caller),
    // the scheme id and the length of the scheme name in the URL (0 with
    // id 0).
    struct Match {
        SchemeFactory* factory = nullptr;
        int32_t schemeId = 0;
        int32_t schemeLength = 0;
    };

    SchemeRegistry() = default;
    // Drops the reference held on every factory.
    ~SchemeRegistry() = default;
    SchemeRegistry(const SchemeRegistry&) = delete;
    SchemeRegistry& operator=(const SchemeRegistry&) = delete;

    // The registry of the process; it lives as long as the process.
    static SchemeRegistry& process();

    // Registers `factory` for the scheme `name`, which is kept, not copied: it
    // must live as long as the registry. With *id 0 (or no id) an id is
    // assigned and written back. Adds a reference to the factory. Returns the
    // id, or 0 when nothing was registered (no factory, an empty name, no
    // memory); the reference is then not kept and *id is left as it was.
    int32_t add(SchemeFactory* factory, const char* name, int32_t* id);

    // Finds the factory for a URL. false when the registry is empty (or there
    // is no URL).
    bool find(const char* url, Match* match) const;

    int32_t count() const { return static_cast<int32_t>(entries_.size()); }

private:
    struct Entry {
        const char* name;
        int32_t length;
        int32_t id;
        CountedReference<SchemeFactory> factory;
    };

    LocalVector<Entry> entries_;
};

}  // namespace qvr

// Registers a scheme factory with the engine (the process's registry): the
// browser program's own schemes. `id` is in/out, 0 = assign one. Returns the
// scheme's id, or 0 when nothing was registered.
extern "C" int32_t RegisterSchemeFactory(qvr::SchemeFactory* factory, const char* name, int32_t* id);
