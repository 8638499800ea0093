#include "engine/browser/schemes/ContentHandlerRegistry.h"

namespace qvr {

namespace {

constexpr int32_t kEntriesStep = 8;
constexpr uint32_t kDefaultKind = 0;

}  // namespace

ContentHandlerRegistry::ContentHandlerRegistry() { arrayInit(&entries_, sizeof(Entry), 0, kEntriesStep); }

ContentHandlerRegistry::~ContentHandlerRegistry() {
    for (int32_t i = 0; i < count(); ++i) {
        ContentHandler* handler = entryAt(i)->handler;
        handler->table->release(handler);
    }
    arrayFree(&entries_, false);
}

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
    handler->table->addRef(handler, kind);
    const Entry entry{kind, handler};
    const int32_t index = arrayAppend(&entries_, &entry, 1);
    if (index < 0) {
        handler->table->release(handler);
    }
    return index;
}

int32_t ContentHandlerRegistry::createStream(uint32_t kind, ContentStream** stream) const {
    if (!stream) {
        return -1;
    }
    *stream = nullptr;
    const Entry* exact = nullptr;
    const Entry* fallback = nullptr;
    for (int32_t i = 0; i < count() && !exact; ++i) {
        const Entry* entry = entryAt(i);
        if (entry->kind == kind) {
            exact = entry;
        } else if (entry->kind == kDefaultKind) {
            fallback = entry;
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
