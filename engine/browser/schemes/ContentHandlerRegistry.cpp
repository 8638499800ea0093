#include "engine/browser/schemes/ContentHandlerRegistry.h"

#include <new>

namespace qvr {

namespace {

constexpr uint32_t kDefaultKind = 0;

}  // namespace

ContentHandlerRegistry& ContentHandlerRegistry::process() {
    // Never destroyed: handlers registered by other modules may be gone by
    // the time static objects are torn down.
    static ContentHandlerRegistry* registry = new ContentHandlerRegistry;
    return *registry;
}

int32_t ContentHandlerRegistry::add(ContentHandler* handler, uint32_t kind) {
    if (!handler || !handler->table) {
        return -1;
    }
    // A handler counts its references per kind, so the entry adopts the one
    // added here rather than taking one of its own.
    handler->table->addRef(handler, kind);
    try {
        entries_.push_back(Entry{kind, CountedReference<ContentHandler>::adopt(handler)});
    } catch (const std::bad_alloc&) {
        return -1;  // the entry's reference went with it
    }
    return count() - 1;
}

int32_t ContentHandlerRegistry::createStream(uint32_t kind, ContentStream** stream) const {
    if (!stream) {
        return -1;
    }
    *stream = nullptr;
    const Entry* exact = nullptr;
    const Entry* fallback = nullptr;
    for (const Entry& entry : entries_) {
        if (entry.kind == kind) {
            exact = &entry;
            break;
        }
        if (entry.kind == kDefaultKind) {
            fallback = &entry;
        }
    }
    int32_t result = -1;
    if (exact) {
        result = exact->handler->table->createStream(exact->handler, stream, 0);
    } else if (fallback) {
        result = fallback->handler->table->createStream(fallback->handler, stream, kind);
    }
    if (result != 0 || !*stream) {
        *stream = nullptr;
        return -1;
    }
    return 0;
}

}  // namespace qvr

int32_t RegisterContentHandler(qvr::ContentHandler* handler, uint32_t kind) {
    return qvr::ContentHandlerRegistry::process().add(handler, kind);
}
