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
#include <unordered_set>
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
    // The handle get() last opened for the kind and order, without its check;
    // nullptr when there is none yet. For a look-up whose answer proves the
    // handle current: a record found through it belongs to the live database,
    // since a database's records are deleted with it and object ids are never
    // reused. A look-up that finds nothing asks get() and, when that gives
    // another database, looks again.
    plat::PropertyDatabase* lastOpened(CONN_ELEM kind, uint16_t sortPropId = 0);
    // Applies left-behind import settings, once per object (get() does it
    // too): a caller that reads inside a plat::ReadSnapshot, where nothing
    // may be written, calls it before making the snapshot.
    void rollForward();
    // The version (type word) read by the last get() of the kind's handle.
    DWORD version(CONN_ELEM kind, uint16_t sortPropId = 0) const;
    // Closes every handle of the kind (after it was deleted).
    void forget(CONN_ELEM kind);

    // For a bulk load inside an Unchecked scope: when the kind's database is
    // empty now, the keys (first-order values) of the records added to it
    // from here on are kept in memory, so that "is this key present" needs
    // no seek; true when keeping them. It ends with the scope and at any
    // other change to the kind's records (stopTrackingAddedKeys) or delete of
    // the database.
    bool trackAddedKeys(CONN_ELEM kind);
    // The keys added since trackAddedKeys, or nullptr when they are not kept.
    std::unordered_set<DWORD>* addedKeys(CONN_ELEM kind);
    void stopTrackingAddedKeys(CONN_ELEM kind);

    // While it exists, a handle is checked on its first use only: for a bulk
    // change inside a transaction of this thread, which nobody else can
    // delete or re-create a database under (the caller's own deletes go
    // through forget()).
    class Unchecked {
    public:
        explicit Unchecked(KindHandles& handles) : handles_(handles), previous_(handles.unchecked_) {
            handles.unchecked_ = true;
            ++handles.uncheckedScope_;
        }
        ~Unchecked() { handles_.unchecked_ = previous_; }
        Unchecked(const Unchecked&) = delete;
        Unchecked& operator=(const Unchecked&) = delete;

    private:
        KindHandles& handles_;
        bool previous_;
    };

private:
    struct Entry {
        std::optional<plat::PropertyDatabase> db;
        DWORD version = 0;
        bool lookupOrdersChecked = false;  // a writer made sure the database has them
        uint64_t checkedInScope = 0;       // the Unchecked scope it was last checked in
    };
    struct AddedKeys {
        uint64_t scope = 0;  // the Unchecked scope they were kept in
        std::unordered_set<DWORD> keys;
    };
    std::map<std::pair<int, uint16_t>, Entry> open_;
    std::map<int, AddedKeys> addedKeys_;
    bool rolledForward_ = false;
    bool unchecked_ = false;
    uint64_t uncheckedScope_ = 0;
};
