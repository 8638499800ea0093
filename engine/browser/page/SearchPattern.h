#pragma once
// The text that find in page looks for: at most four bytes, searched with
// the Boyer-Moore-Horspool algorithm (bytes compared as unsigned values, the
// shift taken from the text byte under the pattern's last byte).

#include <cstdint>

namespace qvr {

class SearchPattern {
public:
    static constexpr int32_t kMaxLength = 4;

    // Takes the first kMaxLength bytes of a NUL-terminated text (a longer
    // text is searched by its first four bytes). false for an empty text.
    bool set(const char* text);
    int32_t length() const { return m_length; }

    // The offset of the first match that starts at or after `from` in the
    // `length` bytes of `text`, or -1.
    int32_t find(const uint8_t* text, int32_t length, int32_t from) const;

private:
    uint8_t m_bytes[kMaxLength] = {};
    int32_t m_length = 0;
    uint8_t m_shift[256] = {};
};

}  // namespace qvr
