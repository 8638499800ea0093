#pragma once
// The per-position character code with which the Pocket PC 2000 mail client
// keeps an account's password (HKLM\PMail\ServiceInfo\<account> SvcPass):
// the character at position i is stored through transform i mod 7. Each
// transform maps the 7-bit codes 0..127 one to one onto themselves and keeps
// 0 at 0, so a stored non-zero code never reads as the end of the text. The
// first and the third transform are the same. This is the client's scrambling
// of its own format, not a protection of the password.

#include <array>
#include <cstdint>

namespace plat::mail {

struct PasswordTransform {
    uint8_t (*scramble)(uint8_t code);
    uint8_t (*unscramble)(uint8_t code);  // what the mail client does when it reads the value
};

const std::array<PasswordTransform, 7>& pocketInboxPasswordTransforms();

}  // namespace plat::mail
