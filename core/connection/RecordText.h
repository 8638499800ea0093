#pragma once
// The text of a fixed-width wide field (a record field or a buffer filled by
// another module): up to its terminator, or the whole field when it has none.

#include <cstddef>
#include <string>

template <size_t N>
std::u16string recordText(const char16_t (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n])
        ++n;
    return std::u16string(field, n);
}
