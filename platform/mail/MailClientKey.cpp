#include "platform/mail/MailClientKey.h"

namespace plat::mail {

std::array<uint8_t, 7> wizardDataKey() {
    // Built at run time from its halves, as the mail client does.
    const uint8_t low[7] = {0x05, 0x0B, 0x02, 0x0E, 0x09, 0x03, 0x0C};
    const uint8_t high[7] = {0x60, 0x30, 0x50, 0x70, 0x20, 0x40, 0x10};
    std::array<uint8_t, 7> key{};
    for (int i = 0; i < 7; ++i)
        key[i] = static_cast<uint8_t>(high[i] | low[i]);
    return key;
}

}  // namespace plat::mail
