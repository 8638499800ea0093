/*
 * Wraps the property database calls into helpers that report failure through their return values
 * and keep no state of their own. Opening goes in layers: OpenKeyedDatabase builds the sort list
 * and fills the caller's handle, while OpenDatabase tries to open, creates on request and opens
 * again. Values of a record are read through FindProperty, which PropertyU32 turns into a number
 * with a fallback.
 */
#include "engine/browser/store/utils_cedb.h"

#include "platform/Error.h"

namespace qvr {

int DeleteDatabaseByName(plat::VolumeId volume, std::u16string_view name, DWORD type) {
    std::vector<plat::DatabaseInfo> databases = plat::PropertyDatabase::enumerate(type, volume);
    // An empty list is also what a failed listing gives, so the last error decides between failure
    // and nothing found.
    if (databases.empty() && plat::lastError() != plat::kErrSuccess) {
        return kCedbFailed;
    }
    for (const plat::DatabaseInfo& database : databases) {
        if (database.name == name) {
            return plat::PropertyDatabase::remove(database.oid, volume) ? kCedbOk : kCedbFailed;
        }
    }
    return kCedbNotFound;
}

std::optional<plat::PropertyDatabase> OpenDatabase(std::u16string_view name, DWORD type,
                                                   const std::vector<plat::SortOrder>& sorts, uint16_t sortPropId,
                                                   bool create) {
    auto db = plat::PropertyDatabase::open(name, sortPropId);
    if (db || !create || plat::lastError() != plat::kErrFileNotFound) {
        return db;
    }
    // A duplicate name means the database came into being after the failed open, so it counts as
    // success and the second open picks it up.
    if (plat::PropertyDatabase::create(name, type, sorts) == 0 && plat::lastError() != plat::kErrDupName) {
        return std::nullopt;
    }
    return plat::PropertyDatabase::open(name, sortPropId);
}

bool OpenKeyedDatabase(std::optional<plat::PropertyDatabase>& db, std::u16string_view name, DWORD type,
                       uint16_t keyPropId, const std::vector<plat::SortOrder>& moreSorts, bool create) {
    if (db) {
        return true;
    }
    std::vector<plat::SortOrder> sorts{{keyPropId, plat::PropType::UI4}};
    sorts.insert(sorts.end(), moreSorts.begin(), moreSorts.end());
    db = OpenDatabase(name, type, sorts, keyPropId, create);
    return db.has_value();
}

const plat::Property* FindProperty(const std::vector<plat::Property>& record, uint16_t id, plat::PropType type) {
    for (const plat::Property& p : record) {
        // The first property with the id settles the answer; a later one of the right type is not
        // looked for.
        if (p.id == id) {
            return !p.missing && p.type == type ? &p : nullptr;
        }
    }
    return nullptr;
}

uint32_t PropertyU32(const std::vector<plat::Property>& record, uint16_t id, plat::PropType type, uint32_t fallback) {
    const plat::Property* p = FindProperty(record, id, type);
    return p ? static_cast<uint32_t>(p->integer) : fallback;
}

uint64_t FileTimeTicks(const FILETIME& time) {
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME FileTimeFromTicks(uint64_t ticks) {
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(ticks);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return time;
}

}  // namespace qvr
