/*
 * Cuts one long page record into a page that refers to sub-pages, plus the sub-pages themselves,
 * working on the raw big-endian bytes. recordAt reads and bounds-checks one record header,
 * childrenOf walks a record's children with it, and fieldAt hides the difference between short and
 * long headers. splitLongPage checks the page's structure, groups the body's records into runs,
 * then builds new records from each run. When one of its checks fails it hands back the input
 * unchanged as a single record.
 */
#include "tools/proxy-sim/PageSplitter.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/bytes/ByteOrder.h"
#include "tools/proxy-sim/RecordBytes.h"

namespace proxysim {

namespace {

constexpr uint8_t kKindBlock = 1;
constexpr uint8_t kKindString = 2;
constexpr uint8_t kKindPage = 3;
constexpr uint8_t kKindSubPage = 10;
constexpr uint8_t kKindColourTable = 129;  // under a page
// Where a page's and a block's children start (short form).
constexpr size_t kPageChildren = 18;
constexpr size_t kBlockChildren = 12;
// Fields (short-form offsets): a page's fixed fields after its header, its
// height; a body record's rectangle.
constexpr size_t kPageFixedFrom = 4;
constexpr size_t kPageHeight = 14;
constexpr size_t kLeft = 4, kTop = 6, kRight = 8, kBottom = 10;
// A 16-bit length of this value means that the real length follows in 32 bits, which makes the
// header 8 bytes long instead of 4.
constexpr uint32_t kShortFormLimit = 0xFFFF;
// What a sub-page needs besides its run of records: its headers, URL and
// colour table.
constexpr size_t kSubPageRoom = 1024;

struct Record {
    size_t start = 0;
    size_t length = 0;
    bool longForm = false;
    uint8_t kind = 0;
    uint8_t filler = 0;
};

uint32_t big(const Bytes& bytes, size_t at, int size) {
    return plat::bytes::readBE(bytes.data() + at, static_cast<size_t>(size));
}

void putBig(Bytes& bytes, size_t at, uint32_t value, int size) {
    plat::bytes::storeBE(bytes.data() + at, value, static_cast<size_t>(size));
}

// Reads the header at `at`: the kind, a byte whose low two bits are the filler count, then the
// length, which counts the header too. A returned record lies wholly inside [at, end) and is at
// least 4 bytes long, so a loop that steps by its length always moves forward.
std::optional<Record> recordAt(const Bytes& bytes, size_t at, size_t end) {
    if (at + 4 > end) {
        return std::nullopt;
    }
    Record r{at, big(bytes, at + 2, 2), false, bytes[at], static_cast<uint8_t>(bytes[at + 1] & 3)};
    if (r.length == kShortFormLimit) {
        if (at + 8 > end) {
            return std::nullopt;
        }
        r.length = big(bytes, at + 4, 4);
        r.longForm = true;
    }
    if (r.length < 4 || r.length > end - at) {
        return std::nullopt;
    }
    return r;
}

// Where a field of the short-form offset lies in the record.
size_t fieldAt(const Record& r, size_t offset) { return r.start + offset + (r.longForm && offset >= 4 ? 4 : 0); }
// Where the children behind a fixed header of `offset` bytes start.
size_t childrenAt(const Record& r, size_t offset) { return fieldAt(r, offset) + r.filler; }

// The children of a record, or nullopt when they do not tile it.
std::optional<std::vector<Record>> childrenOf(const Bytes& bytes, const Record& parent, size_t offset) {
    std::vector<Record> children;
    const size_t end = parent.start + parent.length;
    // The last child has to end exactly at the parent's end: a remainder too short for a header
    // makes recordAt fail, and with it the whole walk. A parent without children gives an empty
    // list, not a failure.
    for (size_t at = childrenAt(parent, offset); at < end;) {
        auto child = recordAt(bytes, at, end);
        if (!child) {
            return std::nullopt;
        }
        children.push_back(*child);
        at += child->length;
    }
    return children;
}

Bytes slice(const Bytes& bytes, const Record& r) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(r.start),
                 bytes.begin() + static_cast<std::ptrdiff_t>(r.start + r.length));
}

// A record of a kind: its fixed fields, then its children.
Bytes recordOf(uint8_t kind, const Bytes& fixed, const Bytes& children) {
    Bytes content = fixed;
    content.insert(content.end(), children.begin(), children.end());
    return makeRecord(kind, 0, content);
}

Bytes stringRecord(const std::string& text) {
    Bytes data(text.begin(), text.end());
    data.push_back(0);
    return makeRecord(kKindString, 0, data);
}

// A body record moved up by `by` pixels.
Bytes movedUp(const Bytes& bytes, const Record& r, uint32_t by) {
    Bytes out = slice(bytes, r);
    // The copy begins at 0 while `r` gives its place in the page. The local record moves the start
    // but keeps longForm, so that fieldAt still skips the four extra header bytes of a long
    // record.
    Record local = r;
    local.start = 0;
    for (size_t field : {kTop, kBottom}) {
        const size_t at = fieldAt(local, field);
        putBig(out, at, big(out, at, 2) - by, 2);
    }
    return out;
}

}  // namespace

std::vector<Bytes> splitLongPage(const Bytes& page, size_t largest) {
    const std::vector<Bytes> whole = {page};
    if (page.size() <= largest || largest <= kSubPageRoom) {
        return whole;
    }
    auto top = recordAt(page, 0, page.size());
    // The page record has to cover the whole input; with bytes behind it the input goes back
    // unchanged.
    if (!top || top->kind != kKindPage || top->length != page.size()) {
        return whole;
    }
    auto children = childrenOf(page, *top, kPageChildren);
    if (!children) {
        return whole;
    }
    const Record* body = nullptr;
    const Record* colours = nullptr;
    std::string url;
    // Picks the first block, the first colour table and the first string that is not empty. `body`
    // and `colours` point into `children`, so that vector must not be changed before the last loop
    // of this function is done.
    for (const Record& child : *children) {
        if (child.kind == kKindBlock && !body) {
            body = &child;
        } else if (child.kind == kKindColourTable && !colours) {
            colours = &child;
        } else if (child.kind == kKindString && url.empty()) {
            const size_t from = childrenAt(child, 4);
            const size_t end = child.start + child.length;
            url.assign(page.begin() + static_cast<std::ptrdiff_t>(from),
                       std::find(page.begin() + static_cast<std::ptrdiff_t>(from),
                                 page.begin() + static_cast<std::ptrdiff_t>(end), 0));
        }
    }
    if (!body || url.empty()) {
        return whole;
    }
    auto records = childrenOf(page, *body, kBlockChildren);
    if (!records || records->empty()) {
        return whole;
    }
    const Bytes pageFixed(page.begin() + static_cast<std::ptrdiff_t>(fieldAt(*top, kPageFixedFrom)),
                          page.begin() + static_cast<std::ptrdiff_t>(fieldAt(*top, kPageChildren)));
    const uint32_t bodyWidth = big(page, fieldAt(*body, kRight), 2) - big(page, fieldAt(*body, kLeft), 2);
    const Bytes colourTable = colours ? slice(page, *colours) : Bytes();
    const size_t budget = largest - kSubPageRoom - colourTable.size() - url.size();

    // Runs of the body's records that fit a sub-page each, in order.
    std::vector<std::pair<size_t, size_t>> runs;  // [first, last)
    size_t first = 0, bytes = 0;
    for (size_t i = 0; i < records->size(); ++i) {
        const size_t length = (*records)[i].length;
        if (length > budget) {
            return whole;
        }
        // Runs are filled greedily. With a budget of 100 and lengths 60, 30 and 20, the third
        // record would make 110, so the runs are [0, 2) and [2, 3). As a single record never
        // exceeds the budget here, this branch is taken only when the current run already holds
        // something.
        if (bytes + length > budget) {
            runs.emplace_back(first, i);
            first = i;
            bytes = 0;
        }
        bytes += length;
    }
    runs.emplace_back(first, records->size());

    // Slot 0 is kept for the page, which can be built only after the loop has gathered all the
    // places.
    std::vector<Bytes> out(1);
    Bytes places;
    for (size_t n = 0; n < runs.size(); ++n) {
        uint32_t runTop = UINT32_MAX, runBottom = 0;
        for (size_t i = runs[n].first; i < runs[n].second; ++i) {
            runTop = std::min(runTop, big(page, fieldAt((*records)[i], kTop), 2));
            runBottom = std::max(runBottom, big(page, fieldAt((*records)[i], kBottom), 2));
        }
        // Keeps the height from going below zero when the records' bottoms lie above their tops.
        runBottom = std::max(runBottom, runTop);
        const std::string partUrl = url + "#part-" + std::to_string(n + 1);
        Bytes moved;
        for (size_t i = runs[n].first; i < runs[n].second; ++i) {
            const Bytes record = movedUp(page, (*records)[i], runTop);
            moved.insert(moved.end(), record.begin(), record.end());
        }
        Bytes subPageFixed = pageFixed;
        // pageFixed starts at the record's offset 4, so the height at offset 14 is at index 10 in
        // it.
        putBig(subPageFixed, kPageHeight - kPageFixedFrom, runBottom - runTop, 2);
        Bytes subPageChildren = stringRecord(partUrl);
        subPageChildren.insert(subPageChildren.end(), colourTable.begin(), colourTable.end());
        const Bytes subBody = recordOf(kKindBlock, rectangle(0, 0, bodyWidth, runBottom - runTop), moved);
        subPageChildren.insert(subPageChildren.end(), subBody.begin(), subBody.end());
        out.push_back(recordOf(kKindPage, subPageFixed, subPageChildren));
        // The place keeps the run's position in the body, whereas the sub-page counts from its own
        // top. A run from 500 to 900 gives a sub-page of height 400 placed at 500 to 900. Both
        // carry the same part URL, which ties them together.
        const Bytes place = recordOf(kKindSubPage, rectangle(0, runTop, bodyWidth, runBottom), stringRecord(partUrl));
        places.insert(places.end(), place.begin(), place.end());
    }

    // The page: its own records as they were, its body holding the sub-pages.
    const Bytes bodyRectangle(page.begin() + static_cast<std::ptrdiff_t>(fieldAt(*body, kLeft)),
                              page.begin() + static_cast<std::ptrdiff_t>(fieldAt(*body, kBlockChildren)));
    Bytes pageChildren;
    for (const Record& child : *children) {
        // Compares addresses, not contents: only the block chosen above is replaced, and a further
        // block is copied as it is.
        const Bytes bytesOf = &child == body ? recordOf(kKindBlock, bodyRectangle, places) : slice(page, child);
        pageChildren.insert(pageChildren.end(), bytesOf.begin(), bytesOf.end());
    }
    out[0] = recordOf(kKindPage, pageFixed, pageChildren);
    return out;
}

}  // namespace proxysim
