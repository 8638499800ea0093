/*
 * Turns hex text into bytes and back by a repeating XOR, and keeps the outcome with the object. A
 * DecString holds the given text and at most one result: whichever of getString and getEString
 * runs first fills it, and both then return it until a setter or free replaces it. The pointers
 * they return point into the object's own strings, so a caller must not use them after such a call
 * or after the destructor.
 */
#include "core/services/DecString.h"

#include <algorithm>
#include <new>

#include "core/services/ScrambleKey.h"
#include "platform/text/HexDigit.h"

namespace Decrypt {

namespace {

// Texts are at most 65535 characters.
constexpr size_t kMaxTextLength = 0xFFFF;

std::optional<std::string> copyOf(const char* text) {
    if (!text) {
        return std::nullopt;
    }
    std::string copy(text);
    if (copy.size() > kMaxTextLength) {
        copy.resize(kMaxTextLength);
    }
    return copy;
}

// A character that is no hexadecimal digit counts as 0.
unsigned hexDigit(char c) { return static_cast<unsigned>(std::max(plat::hexDigitValue(c), 0)); }

}  // namespace

size_t unscrambleInto(std::string_view stored, char* plain) {
    const ScrambleKeyBytes& key = scrambleKey();
    // An odd last digit is dropped: 5 characters give 2 bytes.
    size_t n = std::min(stored.size(), kMaxTextLength) / 2;
    for (size_t i = 0; i < n; ++i) {
        // The digits "41" give 16 * 4 + 1 = 65 before the XOR.
        unsigned value = 16 * hexDigit(stored[2 * i]) + hexDigit(stored[2 * i + 1]);
        plain[i] = static_cast<char>(value ^ key[i % key.size()]);
    }
    return n;
}

DecString::DecString(const char* text) : text_(copyOf(text)) {}

DecString::~DecString() { free(); }

void DecString::free() {
    text_.reset();
    result_.reset();
}

void DecString::setString(const char* text) {
    free();
    text_ = copyOf(text);
}

DecString& DecString::operator=(const char* text) {
    setString(text);
    return *this;
}

void DecString::setPlain(const char* text) {
    setString(text);
    // The result is set second, because setString clears it.
    result_ = copyOf(text);
}

// Leaves text_ alone; a null clears the result, so the next getString computes it from text_
// again.
void DecString::setDecrypted(const char* text) { result_ = copyOf(text); }

const char* DecString::getString() {
    if (result_) {
        return result_->c_str();
    }
    if (!text_) {
        return "";
    }
    const std::string& text = *text_;
    try {
        // copyOf has already capped the text, so this size is exactly the number of bytes
        // unscrambleInto writes.
        std::string plain(text.size() / 2, '\0');
        unscrambleInto(text, plain.data());
        result_ = std::move(plain);
    } catch (const std::bad_alloc&) {
        return text.c_str();  // nothing cached: a later call tries again
    }
    return result_->c_str();
}

const char* DecString::getEString() {
    if (result_) {
        return result_->c_str();
    }
    if (!text_) {
        return "";
    }
    static const char kHex[] = "0123456789abcdef";
    const ScrambleKeyBytes& key = scrambleKey();
    const std::string& text = *text_;
    try {
        std::string stored(2 * text.size(), '\0');
        for (size_t i = 0; i < text.size(); ++i) {
            // Without the cast, a byte above 0x7F would be sign-extended where char is signed, and
            // value >> 4 would index far outside kHex.
            unsigned value = static_cast<uint8_t>(text[i]) ^ key[i % key.size()];
            stored[2 * i] = kHex[value >> 4];
            stored[2 * i + 1] = kHex[value & 0xF];
        }
        result_ = std::move(stored);
    } catch (const std::bad_alloc&) {
        return text.c_str();
    }
    return result_->c_str();
}

}  // namespace Decrypt
