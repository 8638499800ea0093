/*
 * Turns a password into the byte form that the mail client stores, by changing the low byte of
 * each character with a transform chosen by its position. A null password is treated as an empty
 * one.
 */
#include "assistant/PocketInboxPassword.h"

#include <new>

#include "platform/mail/PocketInboxPasswordCode.h"
#include "platform/text/WideText.h"

namespace ppc2000 {

std::unique_ptr<BYTE[]> ScramblePassword(const char16_t* password, DWORD* length) {
    const size_t characters = password ? plat::wideLength(password) : 0;
    // Two bytes per character plus a terminator: "ab" takes 6 bytes, of which bytes 0 and 2 are
    // filled.
    const size_t bytes = 2 * (characters + 1);
    *length = 0;
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[bytes]());
    if (!buffer)
        return nullptr;
    const auto& transforms = plat::mail::pocketInboxPasswordTransforms();
    for (size_t i = 0; i < characters; ++i) {
        const auto low = static_cast<uint8_t>(password[i] & 0xFF);
        if (low < 128)
            buffer[2 * i] = transforms[i % transforms.size()].scramble(low);
    }
    *length = static_cast<DWORD>(bytes);
    return buffer;
}

}  // namespace ppc2000
