#pragma once
// The text-field scrambler: turns the stored (scrambled) form of a connection
// database text into its plain form and back. Not encryption: every field of
// every installation uses the same 6-byte key (ScrambleKey.h).
//
// Stored form: each plain byte XOR key[i % 6], written as two lower-case hex
// digits. An object computes one result, on the first getString or
// getEString, and returns that result on every later call of either.

#include <optional>
#include <string>
#include <string_view>

namespace Decrypt {

// The plain bytes of a stored text (of its first 65535 characters, as
// DecString keeps them), as DecString::getString computes them (every byte,
// NULs included), written to `plain`, which has room for stored.size() / 2
// bytes; their number. No allocation.
size_t unscrambleInto(std::string_view stored, char* plain);

class DecString {
public:
    explicit DecString(const char* text = nullptr);
    ~DecString();
    DecString(const DecString&) = delete;
    DecString& operator=(const DecString&) = delete;

    // Drops both texts and takes a new one.
    void setString(const char* text);
    DecString& operator=(const char* text);
    // As setString, with the text as the result: getString returns it as it is.
    void setPlain(const char* text);
    // Copies a text into the result.
    void setDecrypted(const char* text);

    // The plain form of a stored text.
    const char* getString();
    operator const char*() { return getString(); }
    // The stored form of a plain text.
    const char* getEString();

    // Drops both texts.
    void free();

private:
    std::optional<std::string> text_;
    std::optional<std::string> result_;
};

}  // namespace Decrypt
