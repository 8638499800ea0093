#pragma once
// A content handler takes the replies whose first record is not a page: it is
// registered for a record kind (0: the default handler for kinds nobody else
// takes) and makes a ContentStream for each such reply, which the loader then
// feeds. A plain structure whose first word points to its table; each
// function takes the handler itself first. The slot order is shared with the
// browser program.

#include <cstdint>

#include "engine/browser/requests/ContentStream.h"

namespace qvr {

struct ContentHandler;

struct ContentHandlerTable {
    // 0: adds a reference; the engine calls it once per registration with the
    // kind registered for.
    int32_t (*addRef)(ContentHandler* handler, uint32_t kind);
    // 1: drops a reference.
    int32_t (*release)(ContentHandler* handler);
    // 2: a new stream with one reference for the caller; 0, or non-zero and
    // none. `kind` is the reply's record kind when the handler is asked as the
    // default handler, else 0.
    int32_t (*createStream)(ContentHandler* handler, ContentStream** stream, uint32_t kind);
};

struct ContentHandler {
    const ContentHandlerTable* table;
};

}  // namespace qvr
