/*
 * Finds the id for a new record by starting just past the largest one in use and stepping over
 * taken or reserved ids.
 */
#include "core/connection/dialogs/RecordIds.h"

#include <algorithm>
#include <limits>
#include <set>

#include "core/database/ConnectionRecords.h"

DWORD NextRecordId(const std::vector<DWORD>& idsInUse, DWORD lowest) {
    std::set<DWORD> used(idsInUse.begin(), idsInUse.end());
    used.insert(kAnyId);
    DWORD largest = idsInUse.empty() ? 0 : *std::max_element(idsInUse.begin(), idsInUse.end());
    DWORD candidate = lowest;
    // Adding 1 to the largest DWORD would wrap to 0. With ids 4000 and 9998 in use and lowest
    // 4000, the start is 9999, which is reserved, so the result is 10000.
    if (largest != std::numeric_limits<DWORD>::max())
        candidate = std::max(lowest, largest + 1);
    while (used.count(candidate) != 0 && candidate != std::numeric_limits<DWORD>::max())
        ++candidate;
    return candidate;
}
