#pragma once
// The stream a content handler makes for a reply that is not a page: the
// loader hands it the reply's records and tells it what happens to the
// navigation. A plain structure whose first word points to its table; the
// slot order is shared with the browser program.

#include <cstdint>

namespace qvr {

class RecordSet;
struct Fetcher;
struct ContentStream;

struct ContentStreamTable {
    int32_t (*addRef)(ContentStream* stream);   // 0
    int32_t (*release)(ContentStream* stream);  // 1
    int32_t (*getMode)(ContentStream* stream);  // 2: not called by the engine
    // 3: the reply's records and the fetcher that delivered them.
    int32_t (*start)(ContentStream* stream, RecordSet* records, Fetcher* fetcher);
    // 4: more records arrived, or the navigation was cancelled.
    int32_t (*notify)(ContentStream* stream);
    int32_t (*onDone)(ContentStream* stream);  // 5: not called by the engine
    // 6: the two values the fetcher reported with its error.
    int32_t (*onError)(ContentStream* stream, uintptr_t code, uintptr_t detail);
    // 7: the fetcher has delivered everything.
    int32_t (*onEnd)(ContentStream* stream);
};

struct ContentStream {
    const ContentStreamTable* table;
};

}  // namespace qvr
