/*
 * Supplies the engine with a handler whose streams accept a reply and drop it. Both are plain
 * structs that start with a pointer to a function table, through which the engine calls them. The
 * handler is static and ignores reference counting, while each stream is allocated on request and
 * deletes itself when its last reference goes.
 */
#include "browser/DefaultContentHandler.h"

#include <new>

#include "engine/browser/page/RecordSet.h"
#include "engine/browser/schemes/ContentHandlerRegistry.h"

namespace qvrweb {

namespace {

// base has to stay the first member: the engine holds a pointer to it, and of() casts that pointer
// back to the whole struct.
struct SwallowingStream {
    qvr::ContentStream base;
    qvr::RecordSet* records;  // never set by the stream itself
    int32_t references;
};

SwallowingStream* of(qvr::ContentStream* stream) { return reinterpret_cast<SwallowingStream*>(stream); }

int32_t streamAddRef(qvr::ContentStream* stream) { return ++of(stream)->references; }

int32_t streamRelease(qvr::ContentStream* stream) {
    SwallowingStream* s = of(stream);
    const int32_t left = --s->references;
    if (left == 0) {
        if (s->records) {
            s->records->Release();
        }
        delete s;
    }
    return left;
}

int32_t streamGetMode(qvr::ContentStream*) { return DefaultContentHandler::kStreamMode; }
int32_t streamStart(qvr::ContentStream*, qvr::RecordSet*, qvr::Fetcher*) { return 0; }
int32_t streamNothing(qvr::ContentStream*) { return 0; }
int32_t streamOnError(qvr::ContentStream*, uintptr_t, uintptr_t) { return 0; }

// The entries are matched by position, so their order must follow ContentStreamTable.
const qvr::ContentStreamTable kStreamTable = {
    &streamAddRef,  &streamRelease, &streamGetMode, &streamStart,
    &streamNothing, &streamNothing, &streamOnError, &streamNothing,
};

int32_t handlerAddRef(qvr::ContentHandler*, uint32_t) { return 1; }
int32_t handlerRelease(qvr::ContentHandler*) { return 1; }

int32_t handlerCreateStream(qvr::ContentHandler*, qvr::ContentStream** stream, uint32_t) {
    if (!stream) {
        return -1;
    }
    // The stream starts with one reference, which the caller owns and must release. If memory runs
    // out, the caller gets a null stream and -1.
    auto* s = new (std::nothrow) SwallowingStream{{&kStreamTable}, nullptr, 1};
    *stream = s ? &s->base : nullptr;
    return s ? 0 : -1;
}

const qvr::ContentHandlerTable kHandlerTable = {&handlerAddRef, &handlerRelease, &handlerCreateStream};
qvr::ContentHandler gHandler = {&kHandlerTable};

}  // namespace

qvr::ContentHandler* DefaultContentHandler::handler() { return &gHandler; }

int32_t RegisterDefaultContentHandler() { return RegisterContentHandler(DefaultContentHandler::handler(), 0); }

}  // namespace qvrweb
