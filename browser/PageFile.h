#pragma once
// A page file: page records laid end to end, as saved pages (".qvr") and
// imported pages (".bxd") keep them. Each record is followed by filler so that
// the next one starts at the record's start plus the larger of 4 and its
// length rounded up to a multiple of 4; the filler bytes are never looked at.
//
// A file's pages are told apart by their address text (the record's URL). A
// record whose address begins with "nc:" is a sub-resource (an image, say) of
// the page before it; a page is delivered with the sub-resources that follow
// it.
//
// Page files come from anywhere, so check() walks the whole file once and
// checks every record; the other operations expect a file that passed it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qvrweb {

class PageFile {
public:
    // Where the record after one of `length` bytes starts, counted from the
    // record's start.
    static uint64_t step(uint32_t length);

    // True when the file is a sequence of page records: every length within
    // what is left of the file (a long-form header needs 8 bytes), every record
    // sound, and the last step reaching or passing the end. Fewer than 4 bytes
    // left over, an empty file and a malformed record fail.
    static bool check(const uint8_t* data, size_t size);

    // The first record whose address text is exactly `name` and is no
    // sub-resource; nullopt when there is none.
    static std::optional<size_t> findPage(const uint8_t* data, size_t size, std::string_view name);

    // The offsets of the page that starts at `start`: that record, then every
    // following record as long as its address text begins with "nc:".
    static std::vector<size_t> pageAt(const uint8_t* data, size_t size, size_t start);

    // The page a request asks for: the one named by a non-empty query when
    // the file has it, else the file's first record.
    static std::vector<size_t> pick(const uint8_t* data, size_t size, std::string_view query);

    // True when the records at `offsets` can be shown together: each one sound
    // and no sub-page among them showing, directly or through others, the
    // page that contains it. No records fit too.
    static bool recordsFitTogether(const uint8_t* data, const std::vector<size_t>& offsets);
};

}  // namespace qvrweb
