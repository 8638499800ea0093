/*
 * Moves the sheet's three lists between database records and vectors. loadList and replaceAll hold
 * the steps the lists share, and the AdminLists methods pass in the get, delete and add calls for
 * their record type. Restrictions have a loader of their own, because roaming records are split
 * off into flags and become records again on saving. The loaded flags tie both directions
 * together: saving a list that did not load does nothing and reports success.
 */
#include "admin/AdminLists.h"

#include <cstring>
#include <functional>

#include "core/database/CQVRDatabase.h"
#include "core/databaseui/DatabaseMessages.h"
#include "core/services/InstallerSwitches.h"
#include "core/services/Log.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/text/WideText.h"

namespace admin {

namespace {

// Each name is both title and path of a default record, and IsBuiltInAppPath compares whole paths
// with it, case included. Changing a name would stop records already stored from being recognised
// as built in.
constexpr const char16_t* kBuiltInApps[] = {u"QVR_ASSISTANT", u"QVR_CONNECT", u"QVR_BROWSER",
                                            u"QVR_EMAIL",     u"QVR_BEAM",    u"QVR_IE"};
// The order matters: an area's index becomes its id and its row on the Access page, where the
// settings dialog is chosen by row.
constexpr const char16_t* kAccessAreas[] = {u"Personal Network Settings", u"VPN Settings",       u"Network Assistant",
                                            u"Security Settings",         u"WINS Configuration", u"Email Assistant"};
// The mail assistant area exists only outside the device maker's edition.
constexpr DWORD kEmailAssistantArea = 5;
constexpr DWORD kColourMax = 255;
constexpr DWORD kRoamingKind = 1;

// Fields not set afterwards read as 0 and texts as empty. Record must be a plain struct, as memset
// would destroy members such as strings or vectors.
template <class Record>
Record zeroed() {
    Record record;
    std::memset(&record, 0, sizeof record);
    return record;
}

// Reads every record of a kind into `list`. An empty or missing database is
// created anew and the list gets `defaults`. False when the database cannot
// be created or a record cannot be read.
template <class Record>
bool loadList(CONN_ELEM kind, std::vector<Record>& list, const std::function<BOOL(CQVRDatabase&, Record*, LONG)>& get,
              const std::function<std::vector<Record>()>& defaults) {
    list.clear();
    DatabaseMessages messages;
    CQVRDatabase db(messages);
    const bool exists = CQVRDatabase::IsDatabaseExisting(kind);
    // A missing database gets the sentinel, so it skips both the reading loop and the deletion
    // below and goes straight to CreateDB.
    const WORD count = exists ? db.GetRecordCount(kind) : CQVRDatabase::kCountUnavailable;
    if (exists && count != CQVRDatabase::kCountUnavailable && count > 0) {
        for (LONG i = 0; i < count; ++i) {
            Record record = zeroed<Record>();
            if (!get(db, &record, i)) {
                GetLog()->LogPrintf(u"admin list %lu: record %ld unreadable", static_cast<unsigned long>(kind),
                                    static_cast<long>(i));
                // Drops what was read so far. Together with the false result, which keeps the list
                // from being saved, this prevents a partly read list from replacing the full one.
                list.clear();
                return false;
            }
            list.push_back(record);
        }
        return true;
    }
    if (exists && count == 0) {
        // Any kind other than ELEM_APP is taken as access, which fits the two callers. Using
        // loadList for another kind needs a branch here, or the access database would be deleted.
        const bool deleted = kind == ELEM_APP ? db.DeleteAppDB() : db.DeleteAccessDB();
        (void)deleted;  // a database that stays is created over below
    }
    if (!db.CreateDB(kind, 0)) {
        return false;
    }
    // The defaults exist only in memory at this point; writing them to the new database is left to
    // the save methods.
    list = defaults();
    return true;
}

// Replaces every record of `kind` by `records` in one transaction.
template <class Record>
bool replaceAll(CONN_ELEM kind, std::vector<Record>& records, const std::function<BOOL(CQVRDatabase&, DWORD)>& remove,
                const std::function<BOOL(CQVRDatabase&, const Record&)>& add) {
    DatabaseMessages messages;
    CQVRDatabase db(messages);
    // Each early return below leaves this uncommitted, which is what keeps the old records when a
    // deletion or an addition fails half way. Being declared after db, it also ends before db
    // does.
    plat::Transaction transaction;
    if (!db.CreateDB(kind, 0)) {
        return false;
    }
    // Removes index 0 until the count is 0, so no index has to follow the records as they shift.
    // Three records are counted as 3, 2, 1, 0 and take three removals.
    for (;;) {
        const WORD count = db.GetRecordCount(kind);
        if (count == CQVRDatabase::kCountUnavailable) {
            return false;
        }
        if (count == 0) {
            break;
        }
        if (!remove(db, 0)) {
            return false;
        }
    }
    for (const Record& record : records) {
        if (!add(db, record)) {
            return false;
        }
    }
    if (!transaction.commit()) {
        GetLog()->LogPrintf(u"admin list %lu not stored", static_cast<unsigned long>(kind));
        return false;
    }
    return true;
}

}  // namespace

bool IsBuiltInAppPath(std::u16string_view path) {
    for (const char16_t* builtIn : kBuiltInApps) {
        if (path == builtIn) {
            return true;
        }
    }
    return false;
}

std::vector<APP> AdminLists::defaultApps() {
    std::vector<APP> made;
    DWORD id = 0;
    for (const char16_t* builtIn : kBuiltInApps) {
        APP app = zeroed<APP>();
        app.id = id++;
        plat::copyToField(app.title, std::size(app.title), builtIn);
        plat::copyToField(app.path, std::size(app.path), builtIn);
        made.push_back(app);
    }
    // The logo record is marked by kAnyId instead of a running number; saveApps relies on that to
    // leave its id alone.
    APP logo = zeroed<APP>();
    logo.id = kAnyId;
    logo.internet = logo.vpn = logo.userLevels = kColourMax;
    made.push_back(logo);
    return made;
}

std::vector<ACCESS> AdminLists::defaultAccess() {
    std::vector<ACCESS> made;
    const bool braktonBuild = IsBraktonBuild() != FALSE;
    for (DWORD id = 0; id < std::size(kAccessAreas); ++id) {
        // Leaving the loop is enough because this area is the last one. An area added after it
        // would be dropped as well.
        if (id == kEmailAssistantArea && braktonBuild) {
            break;
        }
        ACCESS area = zeroed<ACCESS>();
        area.id = id;
        plat::copyToField(area.name, std::size(area.name), kAccessAreas[id]);
        made.push_back(area);
    }
    return made;
}

bool AdminLists::load() { return loadApps() && loadAccess() && loadRestrictions(); }

bool AdminLists::loadApps() {
    appsLoaded_ = loadList<APP>(
        ELEM_APP, apps, [](CQVRDatabase& db, APP* record, LONG i) { return db.GetApp(record, i, 1); }, &defaultApps);
    return appsLoaded_;
}

bool AdminLists::loadAccess() {
    accessLoaded_ = loadList<ACCESS>(
        ELEM_ACCESS, access, [](CQVRDatabase& db, ACCESS* record, LONG i) { return db.GetAccess(record, i, 1); },
        &defaultAccess);
    return accessLoaded_;
}

// The flag is cleared first so that a failing return leaves the list marked as not loaded. An
// existing database with 0 records is a valid empty list here, as restrictions have no defaults.
bool AdminLists::loadRestrictions() {
    restrictions.clear();
    roamingDisabled.fill(0);
    restrictionsLoaded_ = false;
    DatabaseMessages messages;
    CQVRDatabase db(messages);
    if (!CQVRDatabase::IsDatabaseExisting(ELEM_DISABLE)) {
        restrictionsLoaded_ = db.CreateDB(ELEM_DISABLE, 0) != FALSE;
        return restrictionsLoaded_;
    }
    const WORD count = db.GetRecordCount(ELEM_DISABLE);
    if (count == CQVRDatabase::kCountUnavailable) {
        return false;
    }
    for (LONG i = 0; i < count; ++i) {
        DISABLE record = zeroed<DISABLE>();
        if (!db.GetDisable(&record, i, 1)) {
            restrictions.clear();
            roamingDisabled.fill(0);
            return false;
        }
        // A roaming record survives only as the flag of its level: several for one level merge
        // into one, and one whose level matches none is not written back.
        if (record.roamingOnly == kRoamingKind) {
            for (int level = 0; level < kLevelCount; ++level) {
                if (record.userLevel == levelNumber(level)) {
                    roamingDisabled[static_cast<size_t>(level)] = 1;
                }
            }
        } else {
            restrictions.push_back(record);
        }
    }
    restrictionsLoaded_ = true;
    return true;
}

bool AdminLists::save() {
    // Each list is stored on its own: one that cannot be written leaves the others saved.
    const bool appsSaved = saveApps();
    const bool accessSaved = saveAccess();
    const bool restrictionsSaved = saveRestrictions();
    return appsSaved && accessSaved && restrictionsSaved;
}

bool AdminLists::saveApps() {
    if (!appsLoaded_) {
        return true;
    }
    // Renumbers a copy, so the sheet's own records keep their ids. The logo record keeps kAnyId
    // but still takes up a position: with the logo at index 2, the applications around it get 0, 1
    // and 3.
    std::vector<APP> records = apps;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].id != kAnyId) {
            records[i].id = static_cast<DWORD>(i);
        }
    }
    return replaceAll<APP>(
        ELEM_APP, records, [](CQVRDatabase& db, DWORD i) { return db.DeleteApp(i); },
        [](CQVRDatabase& db, const APP& record) { return db.AddApp(record); });
}

bool AdminLists::saveAccess() {
    if (!accessLoaded_) {
        return true;
    }
    // Stored without renumbering, since the Access page flips level bits but neither moves nor
    // removes areas.
    return replaceAll<ACCESS>(
        ELEM_ACCESS, access, [](CQVRDatabase& db, DWORD i) { return db.DeleteAccess(i); },
        [](CQVRDatabase& db, const ACCESS& record) { return db.AddAccess(record); });
}

bool AdminLists::saveRestrictions() {
    if (!restrictionsLoaded_) {
        return true;
    }
    // Builds the stored form in a copy: the restrictions first, then one roaming record per
    // flagged level. Three restrictions and two flagged levels give ids 0 to 2, then 3 and 4,
    // because the size is read before each record is appended.
    std::vector<DISABLE> records = restrictions;
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].id = static_cast<DWORD>(i);
    }
    for (int level = 0; level < kLevelCount; ++level) {
        if (roamingDisabled[static_cast<size_t>(level)]) {
            DISABLE roaming = zeroed<DISABLE>();
            roaming.id = static_cast<DWORD>(records.size());
            roaming.userLevel = levelNumber(level);
            roaming.roamingOnly = kRoamingKind;
            records.push_back(roaming);
        }
    }
    return replaceAll<DISABLE>(
        ELEM_DISABLE, records, [](CQVRDatabase& db, DWORD i) { return db.DeleteDisable(i); },
        [](CQVRDatabase& db, const DISABLE& record) { return db.AddDisable(record); });
}

}  // namespace admin
