/*
 * Formats the current file time, the tick count and two pseudo-random numbers into the hex groups
 * of a GUID, then raises the letters to upper case.
 */
#include "adapters/util/GuidString.h"

#include "platform/process/DeviceRandom.h"
#include "platform/process/Process.h"
#include "platform/text/Format.h"

namespace qvrutil {

namespace {

constexpr uint32_t kHighTimeOffset = 1338356;

}  // namespace

void MakeGuidString(std::u16string& out) {
    FILETIME now = plat::fileTimeNow();
    uint32_t ticks = plat::tickCount();
    int r1 = plat::deviceRand();
    int r2 = plat::deviceRand();
    uint32_t h = now.dwHighDateTime + kHighTimeOffset;
    // The third group takes the high half of h with bit 0x1000 set, so 0x01DA would become 11DA.
    out = plat::formatWide(u"{%08.8x-%04.4x-%04.4x-%04.4x-%04.4x%04.4x%04.4x}", now.dwLowDateTime, h & 0xFFFF,
                           (h >> 16) | 0x1000, unsigned(r2), ticks >> 16, ticks & 0xFFFF, unsigned(r1) & 0xFFFF);
    for (char16_t& c : out) {
        if (c >= u'a' && c <= u'f')
            c = char16_t(c - u'a' + u'A');
    }
}

}  // namespace qvrutil
