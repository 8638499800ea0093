#pragma once
// The registry of content handlers: which handler makes the stream for a reply
// whose first record is not a page. Entries stay in registration order and are
// never removed; each holds one reference on its handler. Kind 0 registers a
// default handler, asked for kinds that no handler is registered for.
//
// The registry has no lock: every registration is made before the first
// navigation, and lookups then only read it (on the thread that completes a
// reply).

#include <cstdint>

#include "engine/browser/LocalAllocator.h"
#include "engine/browser/schemes/ContentHandler.h"
#include "engine/support/CountedReference.h"

namespace qvr {

class ContentHandlerRegistry {
public:
    ContentHandlerRegistry() = default;
    // Drops the reference held on every handler.
    ~ContentHandlerRegistry() = default;
    ContentHandlerRegistry(const ContentHandlerRegistry&) = delete;
    ContentHandlerRegistry& operator=(const ContentHandlerRegistry&) = delete;

    // The registry of the process; it lives as long as the process.
    static ContentHandlerRegistry& process();

    // Registers `handler` for a record kind (0: default), adding a reference
    // with the kind. The new entry's index, or -1 (no handler, no memory; the
    // reference is then not kept).
    int32_t add(ContentHandler* handler, uint32_t kind);

    // A new stream for a reply whose first record has `kind`: from the first
    // handler registered for exactly that kind, else from the last default
    // handler (which is told the kind). 0 and the stream; -1 and none when no
    // handler takes the kind or the handler makes no stream.
    int32_t createStream(uint32_t kind, ContentStream** stream) const;

    int32_t count() const { return static_cast<int32_t>(entries_.size()); }

private:
    struct Entry {
        uint32_t kind;
        CountedReference<ContentHandler> handler;  // the reference added with the kind
    };

    LocalVector<Entry> entries_;
};

}  // namespace qvr

// Registers a content handler with the engine (the process's registry) for a
// record kind, 0 for the default handler. The entry's index, or -1.
extern "C" int32_t RegisterContentHandler(qvr::ContentHandler* handler, uint32_t kind);
