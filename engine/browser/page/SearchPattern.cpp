#include "engine/browser/page/SearchPattern.h"

#include <cstring>

namespace qvr {

bool SearchPattern::set(const char* text) {
    m_length = 0;
    if (!text) {
        return false;
    }
    while (m_length < kMaxLength && text[m_length] != '\0') {
        m_bytes[m_length] = static_cast<uint8_t>(text[m_length]);
        ++m_length;
    }
    // A byte that is not in the pattern (before its last byte) lets the
    // pattern move past it entirely.
    std::memset(m_shift, static_cast<int>(m_length), sizeof m_shift);
    for (int32_t i = 0; i + 1 < m_length; ++i) {
        m_shift[m_bytes[i]] = static_cast<uint8_t>(m_length - 1 - i);
    }
    return m_length > 0;
}

int32_t SearchPattern::find(const uint8_t* text, int32_t length, int32_t from) const {
    if (!text || m_length == 0 || from < 0 || length < m_length) {
        return -1;
    }
    const int32_t last = length - m_length;
    for (int32_t at = from; at <= last; at += m_shift[text[at + m_length - 1]]) {
        if (std::memcmp(text + at, m_bytes, static_cast<size_t>(m_length)) == 0) {
            return at;
        }
    }
    return -1;
}

}  // namespace qvr
