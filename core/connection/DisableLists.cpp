/*
 * Answers two questions from the DISABLE records: is roaming barred for this user level, and is a
 * given country, provider and protocol combination barred. The first call of each query scans the
 * table through forEachDisable and stores its result in one shared, mutex-guarded state. Later
 * calls read that stored result, so a changed record or user level shows only after
 * ResetDisableLists.
 */
#include "core/connection/DisableLists.h"

#include <mutex>
#include <optional>
#include <vector>

#include "core/database/CQVRDatabase.h"
#include "core/services/InstallerSwitches.h"

namespace {

struct DisableState {
    std::mutex mutex;
    std::optional<bool> roamingDisabled;
    std::optional<std::vector<DISABLE>> protocolRecords;
};

DisableState& state() {
    static DisableState s;
    return s;
}

// Without a DISABLE table or a usable count nothing is visited, so both queries then cache "not
// disabled". Records that fail to read are skipped.
template <typename Visit>
void forEachDisable(Visit visit) {
    if (!CQVRDatabase::IsDatabaseExisting(ELEM_DISABLE))
        return;
    CQVRDatabase db;
    WORD count = db.GetRecordCount(ELEM_DISABLE);
    if (count == CQVRDatabase::kCountUnavailable)
        return;
    for (WORD i = 0; i < count; ++i) {
        DISABLE record{};
        if (db.GetDisable(&record, i, 0))
            visit(record);
    }
}

bool computeRoamingDisabled() {
    bool level1 = false;
    bool level2 = false;
    forEachDisable([&](const DISABLE& record) {
        if (record.roamingOnly != 1)
            return;
        level1 = level1 || record.userLevel == 1;
        level2 = level2 || record.userLevel == 2;
    });
    DWORD level = GetUserLevel();
    if (level == 1)
        return level1;
    // Level 3 has no records of its own and follows those of level 2; levels other than 1 to 3 are
    // never barred from roaming.
    if (level == 2 || level == 3)
        return level2;
    return false;
}

std::vector<DISABLE> collectProtocolRecords() {
    DWORD level = GetUserLevel();
    if (level == 3)
        level = 2;
    std::vector<DISABLE> records;
    forEachDisable([&](const DISABLE& record) {
        if (record.roamingOnly == 0 && record.userLevel == level)
            records.push_back(record);
    });
    return records;
}

}  // namespace

BOOL IsRoamingDisabled() {
    // Held during the scan too, so concurrent first callers wait for one result instead of each
    // reading the database.
    std::lock_guard<std::mutex> lock(state().mutex);
    if (!state().roamingDisabled)
        state().roamingDisabled = computeRoamingDisabled();
    return *state().roamingDisabled ? TRUE : FALSE;
}

BOOL IsProtocolDisabled(DWORD countryId, DWORD ispId, DWORD protocol) {
    std::lock_guard<std::mutex> lock(state().mutex);
    if (!state().protocolRecords)
        state().protocolRecords = collectProtocolRecords();
    for (const DISABLE& r : *state().protocolRecords) {
        if (r.protocolId != kAnyId && r.protocolId != protocol)
            continue;
        // A record with country 49 and kAnyId as provider matches every provider in country 49;
        // one that names a provider matches on ispId without looking at the country.
        bool anywhere = r.countryId == kAnyId && r.ispId == kAnyId;
        bool wholeCountry = r.countryId == countryId && r.ispId == kAnyId;
        bool provider = r.ispId == ispId;
        if (anywhere || wholeCountry || provider)
            return TRUE;
    }
    return FALSE;
}

void ResetDisableLists() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().roamingDisabled.reset();
    state().protocolRecords.reset();
}
