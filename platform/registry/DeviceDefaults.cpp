/*
 * Builds a fixed list of registry values in their stored byte form and inserts them straight into
 * the registry's tables. For each value the key path is walked from its hive root, creating
 * missing keys on the way, and the value row is then attached to the last key's id. It works on
 * the database handed in rather than through a registry session, since it runs while the registry
 * is still being opened. The first SQLite error ends the run and is returned, leaving the rollback
 * to the caller.
 */
#include "platform/registry/DeviceDefaults.h"

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "platform/sqlite/Statement.h"
#include "platform/text/WideText.h"

namespace plat {

namespace {

constexpr char16_t kDialKey[] = u"ControlPanel\\Dial";
constexpr char16_t kLocationsKey[] = u"ControlPanel\\Dial\\Locations";

// Lowest byte first, so dword(2) gives 02 00 00 00.
std::vector<uint8_t> dword(DWORD value) {
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

// A multi-string: each item with its terminating zero, then one more zero.
std::vector<uint8_t> multiString(std::initializer_list<std::u16string_view> items) {
    std::vector<uint8_t> out;
    auto put = [&out](char16_t c) {
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
    };
    for (std::u16string_view item : items) {
        for (char16_t c : item)
            put(c);
        put(0);
    }
    put(0);
    return out;
}

// These negative ids must match the parents used by the rest of the registry; they cannot meet the
// ids SQLite assigns to new rows, which count up from 1.
int64_t rootId(Hive hive) { return hive == Hive::LocalMachine ? -1 : -2; }

// The lower-case form is what lookups and the UNIQUE constraints compare, so names differing only
// in case are the same key or value.
std::string folded(std::u16string_view name) { return wideToUtf8(wideToLower(name)); }

// The id of the key at `path`, made when missing; -1 on a database error (in *rc).
int64_t keyId(sqlite::Database& db, Hive hive, std::u16string_view path, int* rc) {
    int64_t id = rootId(hive);
    size_t start = 0;
    // With ControlPanel\Dial the parts are 0 to 12 and 13 to 17; the last one sets start to 18,
    // past the size of 17, which ends the loop.
    while (start < path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos)
            end = path.size();
        std::u16string_view part = path.substr(start, end - start);
        start = end + 1;
        Statement find(db.handle(), "SELECT id FROM reg_keys WHERE parent = ? AND fold = ?");
        find.bind(1, id).bind(2, folded(part));
        *rc = find.step();
        if (*rc == SQLITE_ROW) {
            id = find.integer(0);
            continue;
        }
        // SQLITE_DONE means that no such key exists yet; other results are errors.
        if (*rc != SQLITE_DONE)
            return -1;
        Statement insert(db.handle(), "INSERT INTO reg_keys(parent, name, fold) VALUES(?, ?, ?)");
        insert.bind(1, id).bind(2, wideToUtf8(part)).bind(3, folded(part));
        *rc = insert.step();
        if (*rc != SQLITE_DONE)
            return -1;
        // The new key becomes the parent of the next path part.
        id = db.lastInsertId();
    }
    *rc = SQLITE_OK;
    return id;
}

}  // namespace

const std::vector<DefaultRegistryValue>& deviceRegistryDefaults() {
    static const std::vector<DefaultRegistryValue> defaults{
        {Hive::CurrentUser, kLocationsKey, u"0", kRegMultiSz, multiString({u"Home", u"g", u"g", u"g", u"***"})},
        {Hive::CurrentUser, kLocationsKey, u"1", kRegMultiSz, multiString({u"Work", u"g", u"g", u"g", u"***"})},
        {Hive::CurrentUser, kDialKey, u"HighLocID", kRegDword, dword(2)},
        {Hive::CurrentUser, kDialKey, u"CurrentLoc", kRegDword, dword(0)},
    };
    return defaults;
}

int writeDeviceRegistryDefaults(sqlite::Database& db) {
    for (const DefaultRegistryValue& value : deviceRegistryDefaults()) {
        int rc = SQLITE_OK;
        int64_t key = keyId(db, value.hive, value.keyPath, &rc);
        if (key == -1)
            return rc;
        // A plain INSERT, so a value already present breaks UNIQUE(key, fold) and fails the run;
        // the tables must be fresh.
        Statement insert(db.handle(), "INSERT INTO reg_values(key, name, fold, type, data) VALUES(?, ?, ?, ?, ?)");
        insert.bind(1, key)
            .bind(2, wideToUtf8(value.name))
            .bind(3, folded(value.name))
            .bind(4, int64_t(value.type))
            .bind(5, value.data);
        rc = insert.step();
        if (rc != SQLITE_DONE)
            return rc;
    }
    return SQLITE_OK;
}

}  // namespace plat
