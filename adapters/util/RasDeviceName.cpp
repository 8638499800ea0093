#include "adapters/util/RasDeviceName.h"

#include "adapters/util/ConnMgrEntries.h"
#include "adapters/util/UtilRegistry.h"
#include "platform/text/Format.h"

namespace qvrutil {

std::optional<DWORD> ReadLastDevId() {
    auto key = CreateRegKey(kRegRootLocalMachine, u"SOFTWARE\\Velmora");
    if (!key)
        return std::nullopt;
    return key->getDword(u"LastDevID");
}

std::u16string RasDeviceNameFor(std::optional<DWORD> lastDevId) {
    // The count of entries the system made; the first one carries no number.
    if (!lastDevId || *lastDevId <= 1)
        return kInternetDestination;
    return plat::formatWide(u"%s%02u", kInternetDestination, unsigned(*lastDevId - 1));
}

}  // namespace qvrutil
