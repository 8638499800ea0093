#pragma once
// The property databases a CQVRDatabase object keeps open: one handle per
// record kind and sort order, opened on first use and kept for the object's
// lifetime. Each use checks the handle once (one query, which also reads the
// database's version): when another process or object has deleted or
// re-created the database since, the handle is opened again by name.
//
// The first use also applies the settings of an import that committed but
// did not live to apply them (StagedSettings.h).
//
// Belongs to one CQVRDatabase object; used by one thread at a time.

#include <map>
#include <optional>
#include <utility>

#include "core/database/ConnectionRecords.h"
#include "platform/objectstore/PropertyDatabase.h"

class KindHandles {
public:
    // What a writer needs beyond a reader: a database from before the
    // look-up orders gains them (LookupKeys.h).
    enum class Use { Read, Write };

    // The handle of the kind's database on the order of `sortPropId` (0: the
    // kind's own order), checked as above; nullptr with the platform's last
    // error set when it cannot be opened (no such database, or no such order).
    plat::PropertyDatabase* get(CONN_ELEM kind, uint16_t sortPropId = 0, Use use = Use::Read);
    // Applies left-behind import settings, once per object (get() does it
    // too): a caller that reads inside a plat::ReadSnapshot, where nothing
    // may be written, calls it before making the snapshot.
    void rollForward();
    // The version (type word) read by the last get() of the kind's handle.
    DWORD version(CONN_ELEM kind, uint16_t sortPropId = 0) const;
    // Closes every handle of the kind (after it was deleted).
    void forget(CONN_ELEM kind);

private:
    struct Entry {
        std::optional<plat::PropertyDatabase> db;
        DWORD version = 0;
    };
    std::map<std::pair<int, uint16_t>, Entry> open_;
    bool rolledForward_ = false;
};
