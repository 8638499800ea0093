/*
 * Fills a buffer from getrandom, asking again until every byte is there.
 */
#include "platform/protect/SystemRandom.h"

#include <sys/random.h>

#include <cerrno>

namespace plat {

bool systemRandomBytes(uint8_t* out, size_t size) {
    size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::getrandom(out + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A call may deliver fewer bytes than asked, so the count moves on.
        filled += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace plat
