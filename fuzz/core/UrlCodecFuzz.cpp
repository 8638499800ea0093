// Link texts from pages, decoded and encoded in place; the encoder writes into
// a buffer of exactly the capacity it is told.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/services/UrlCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    size_t capacity = static_cast<size_t>(data[0]) + 1;
    std::u16string text;
    for (size_t i = 1; i + 1 < size; i += 2) {
        char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        text += c == 0 ? u'%' : c;
    }
    std::u16string decoded = text;
    decodeURL(decoded);
    std::unique_ptr<char16_t[]> inPlace(new char16_t[text.size() + 1]);
    std::copy(text.begin(), text.end(), inPlace.get());
    inPlace[text.size()] = 0;
    decodeURL(inPlace.get());

    std::unique_ptr<char16_t[]> buffer(new char16_t[capacity]);
    size_t copied = std::min(text.size(), capacity - 1);
    std::copy_n(text.begin(), copied, buffer.get());
    buffer[copied] = 0;
    (void)encodeURL(buffer.get(), capacity);
    return 0;
}
