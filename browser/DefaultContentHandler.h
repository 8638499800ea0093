#pragma once
// The browser's default content handler, one object for the process: it takes
// every reply whose first record is of a kind no other handler is registered
// for, and swallows it. Its streams keep nothing and do nothing; AddRef and
// Release of the handler answer 1 and it is never freed.

#include <cstdint>

#include "engine/browser/schemes/ContentHandler.h"

namespace qvrweb {

class DefaultContentHandler {
public:
    static qvr::ContentHandler* handler();
    // The mode its streams report.
    static constexpr int32_t kStreamMode = 3;
};

// Registers the default handler with the engine for kind 0. The entry's
// index, or -1.
int32_t RegisterDefaultContentHandler();

}  // namespace qvrweb
