/*
 * Caches open databases by kind and sort order and decides at each request whether a cached one
 * still serves. A get() applies left-behind settings, then checks or reopens the handle, then adds
 * missing look-up orders for a writer. Unchecked scopes carry rising numbers, and both a skipped
 * check and a set of added keys hold only under the number they were made in.
 */
#include "core/database/KindHandles.h"

#include "core/database/LookupKeys.h"
#include "core/database/RecordLayout.h"
#include "core/database/StagedSettings.h"
#include "platform/Error.h"

plat::PropertyDatabase* KindHandles::get(CONN_ELEM kind, uint16_t sortPropId, Use use) {
    const RecordLayout* layout = recordLayout(kind);
    if (!layout) {
        plat::setLastError(plat::kErrInvalidParameter);
        return nullptr;
    }
    rollForward();
    Entry& entry = open_[{static_cast<int>(kind), sortPropId}];
    // A read earlier in the scope does not settle the look-up orders, so the first write after it
    // still goes through the full path.
    if (entry.db && unchecked_ && entry.checkedInScope == uncheckedScope_ &&
        (use == Use::Read || entry.lookupOrdersChecked)) {
        return &*entry.db;
    }
    if (entry.db) {
        // The version alone does not tell whether type() failed, so the error is cleared before
        // the call and tested after it.
        plat::setLastError(plat::kErrSuccess);
        DWORD version = entry.db->type();
        if (plat::lastError() == plat::kErrSuccess) {
            entry.version = version;
        } else {
            entry.db.reset();  // deleted (or re-created) since: open it again
            entry.lookupOrdersChecked = false;
        }
    }
    if (!entry.db) {
        entry.db = plat::PropertyDatabase::open(layout->databaseName, sortPropId);
        if (!entry.db) {
            return nullptr;
        }
        entry.version = entry.db->type();
    }
    // Scope numbers start at 1, so 0 matches none and the next scope checks the handle again.
    entry.checkedInScope = unchecked_ ? uncheckedScope_ : 0;
    if (use == Use::Write && !entry.lookupOrdersChecked) {
        if (!hasLookupOrders(*entry.db, *layout) && !addLookupOrders(*entry.db, *layout)) {
            entry.db.reset();
            return nullptr;
        }
        entry.lookupOrdersChecked = true;
    }
    return &*entry.db;
}

plat::PropertyDatabase* KindHandles::lastOpened(CONN_ELEM kind, uint16_t sortPropId) {
    rollForward();
    auto found = open_.find({static_cast<int>(kind), sortPropId});
    return found != open_.end() && found->second.db ? &*found->second.db : nullptr;
}

void KindHandles::rollForward() {
    if (!rolledForward_) {
        // Settings of an import that committed but did not live to apply them.
        rolledForward_ = true;
        // The flag is set before this call, so a failed attempt is not repeated by this object.
        StagedSettings::applyStored();
    }
}

DWORD KindHandles::version(CONN_ELEM kind, uint16_t sortPropId) const {
    auto found = open_.find({static_cast<int>(kind), sortPropId});
    return found != open_.end() ? found->second.version : 0;
}

bool KindHandles::trackAddedKeys(CONN_ELEM kind) {
    // An earlier set is dropped first, so a refusal below leaves none behind.
    addedKeys_.erase(static_cast<int>(kind));
    const RecordLayout* layout = recordLayout(kind);
    plat::PropertyDatabase* db = layout && unchecked_ ? get(kind, layout->keyPropId) : nullptr;
    if (!db) {
        return false;
    }
    plat::setLastError(plat::kErrSuccess);
    // A count of 0 proves an empty database only when no error came with it.
    if (db->count() != 0 || plat::lastError() != plat::kErrSuccess) {
        return false;
    }
    addedKeys_[static_cast<int>(kind)].scope = uncheckedScope_;
    return true;
}

std::unordered_set<DWORD>* KindHandles::addedKeys(CONN_ELEM kind) {
    auto found = addedKeys_.find(static_cast<int>(kind));
    if (found == addedKeys_.end()) {
        return nullptr;
    }
    if (!unchecked_ || found->second.scope != uncheckedScope_) {
        addedKeys_.erase(found);  // the scope they were kept in has ended
        return nullptr;
    }
    return &found->second.keys;
}

void KindHandles::stopTrackingAddedKeys(CONN_ELEM kind) { addedKeys_.erase(static_cast<int>(kind)); }

void KindHandles::forget(CONN_ELEM kind) {
    addedKeys_.erase(static_cast<int>(kind));
    // Pointers that get() gave out for this kind end here, whichever order they were opened on.
    for (auto it = open_.begin(); it != open_.end();) {
        it = it->first.first == static_cast<int>(kind) ? open_.erase(it) : std::next(it);
    }
}
