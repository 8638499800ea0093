/*
 * Cuts one request off the front of the bytes received so far. parseRequest copies the fixed
 * header, checks its kind and text lengths, and only then works out how long the whole request is.
 * A bad header is refused at once, without waiting for its texts; the caller's request stays
 * untouched until all the bytes are there.
 */
#include "platform/ui/DirectoryWire.h"

#include <cstring>

namespace plat::ui::wire {

namespace {

constexpr uint32_t kFirstKind = static_cast<uint32_t>(RequestKind::Find);
constexpr uint32_t kLastKind = static_cast<uint32_t>(RequestKind::Icons);

// The bytes a text of `length` characters takes; false for a length no
// request may announce.
bool textBytes(uint32_t length, size_t& bytes) {
    // Tested before the limit, because kNoText is itself larger than kMaxText and would be
    // refused.
    if (length == kNoText) {
        bytes = 0;
        return true;
    }
    if (length > kMaxText) {
        return false;
    }
    bytes = length * sizeof(char16_t);
    return true;
}

void takeText(const uint8_t* from, uint32_t length, bool& present, std::u16string& out) {
    present = length != kNoText;
    out.clear();
    if (present && length > 0) {
        out.resize(length);
        std::memcpy(out.data(), from, length * sizeof(char16_t));
    }
}

}  // namespace

ParseState parseRequest(std::span<const uint8_t> bytes, Request& request, size_t& used) {
    used = 0;
    if (bytes.size() < sizeof(WireRequest)) {
        return ParseState::NeedMore;
    }
    WireRequest header;
    std::memcpy(&header, bytes.data(), sizeof header);
    size_t classBytes = 0;
    size_t titleBytes = 0;
    if (header.kind < kFirstKind || header.kind > kLastKind || !textBytes(header.classLength, classBytes) ||
        !textBytes(header.titleLength, titleBytes)) {
        return ParseState::Refused;
    }
    // A 4-character class name and no title give 40 + 8 + 0 = 48 bytes; bytes beyond that are left
    // for the next call.
    const size_t total = sizeof header + classBytes + titleBytes;
    if (bytes.size() < total) {
        return ParseState::NeedMore;
    }
    request.header = header;
    takeText(bytes.data() + sizeof header, header.classLength, request.hasClass, request.className);
    takeText(bytes.data() + sizeof header + classBytes, header.titleLength, request.hasTitle, request.title);
    used = total;
    return ParseState::Complete;
}

}  // namespace plat::ui::wire
