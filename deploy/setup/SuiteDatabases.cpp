/*
 * Works in two passes, first collecting the ids of matching databases and then deleting them, so
 * nothing is removed while the listing is being walked.
 */
#include "deploy/setup/SuiteDatabases.h"

#include <vector>

#include "platform/objectstore/PropertyDatabase.h"

int SuiteDatabases::removeAll() {
    std::array<plat::ObjectId, kNames.size()> found{};
    size_t matched = 0;
    for (const plat::DatabaseInfo& info : plat::PropertyDatabase::enumerate()) {
        for (size_t i = 0; i < kNames.size(); ++i) {
            if (found[i] == 0 && info.name == kNames[i]) {
                found[i] = info.oid;
                ++matched;
                break;
            }
        }
        // Once all twelve names are matched, the remaining databases need no look.
        if (matched == kNames.size()) {
            break;
        }
    }
    int removed = 0;
    for (plat::ObjectId oid : found) {
        // An id of 0 marks a name that was not found.
        if (oid != 0 && plat::PropertyDatabase::remove(oid)) {
            ++removed;
        }
    }
    return removed;
}
