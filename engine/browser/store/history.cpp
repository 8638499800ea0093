/*
 * Keeps numbered browsing histories, each as an in-memory list of entries whose URLs, scroll
 * offsets and form data lie in database records. HistoryInit comes first: it opens the database
 * and sets up a descriptor, without which the other operations on an id fail. A list runs from
 * oldest to newest while its position counts back from the newest, so index and position convert
 * through newestIndex. Adding cuts off the entries after the current one and then trims the list
 * to its limit. Public functions take the lock, which is not recursive, and the helpers expect it
 * to be held.
 */
#include "engine/browser/store/history.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <optional>
#include <random>
#include <utility>

#include "engine/browser/LocalAllocator.h"
#include "engine/browser/store/utils_cedb.h"
#include "platform/Error.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/process/Process.h"
#include "platform/text/WideText.h"

namespace qvr {

namespace {

constexpr const char16_t* kHistoryDatabaseName = u"Velmora.History";
constexpr size_t kEntriesFirst = 32;

// One entry of a history's list: its record and what it counts in the total.
struct HistoryItem {
    // The id of the entry's database record, through which it is read, updated and deleted.
    ObjectId record;
    // Characters and bytes are added up without conversion: a URL of 20 characters with 100 bytes
    // of form data counts 120 towards the total.
    uint32_t urlChars;
    uint32_t formBytes;
};

struct HistoryDescriptor {
    uint16_t id;
    // With 5 entries, position 1 means index 3. It stays between 0 and the newest index, and is 0
    // for an empty list.
    int32_t position;  // steps back from the newest entry
    // The sum of urlChars and formBytes over the entries; whatever changes an entry has to keep it
    // in step.
    uint32_t total;
    uint32_t limit;
    LocalVector<HistoryItem> entries;  // oldest first
};

struct HistoryState {
    std::mutex lock;
    std::optional<plat::PropertyDatabase> db;    // on the key order
    // placeOf searches by halves, so a new descriptor must go in at the place it returns.
    LocalVector<HistoryDescriptor> descriptors;  // sorted by id
    bool descriptorsReady = false;
    // When empty, nextRandom uses its own generator.
    std::function<uint32_t()> random;
};

HistoryState& history() {
    static HistoryState* state = new HistoryState;  // lives as long as the process
    return *state;
}

using Guard = std::lock_guard<std::mutex>;

// The place of `id` in the sorted descriptors: its descriptor, or where it
// would go.
LocalVector<HistoryDescriptor>::iterator placeOf(LocalVector<HistoryDescriptor>& descriptors, uint16_t id) {
    return std::lower_bound(descriptors.begin(), descriptors.end(), id,
                            [](const HistoryDescriptor& d, uint16_t key) { return d.id < key; });
}

HistoryDescriptor* descriptorFor(uint16_t id) {
    HistoryState& h = history();
    // Makes the public operations fail cleanly before the first HistoryInit and after a reset has
    // closed the database.
    if (!h.db || !h.descriptorsReady) {
        return nullptr;
    }
    auto at = placeOf(h.descriptors, id);
    // The pointer leads into the vector, so it holds only under the lock and until a descriptor is
    // inserted or the list is dropped.
    return at != h.descriptors.end() && at->id == id ? &*at : nullptr;
}

HistoryItem* itemAt(HistoryDescriptor& d, int32_t index) { return &d.entries[static_cast<size_t>(index)]; }

// Gives -1 for an empty list, which makes the range checks of the callers refuse any index.
int32_t newestIndex(const HistoryDescriptor& d) { return static_cast<int32_t>(d.entries.size()) - 1; }

// False means either that the key is taken or that the seek failed; `*error` tells which. It is
// not touched when the key is found, so callers set it to false beforehand.
bool keyIsFree(uint32_t key, bool* error) {
    if (history().db->seek(SeekType::ValueFirstEqual, key)) {
        return false;
    }
    *error = plat::lastError() != plat::kErrFileNotFound;
    return !*error;
}

uint32_t nextRandom() {
    HistoryState& h = history();
    if (h.random) {
        return h.random();
    }
    static std::mt19937 generator{std::random_device{}()};
    return static_cast<uint32_t>(generator());
}

// A history id no record holds yet; 0 when there is none.
uint16_t makeId() {
    // The start lies in 0 to 65534 and the loop then tries each 16-bit value once, wrapping round:
    // from 65534 it goes on to 65535, 0 and 1. The value 0 is passed over because it stands for
    // "no id".
    const uint32_t start = nextRandom() % 65535;
    for (uint32_t step = 0; step < 65536; ++step) {
        const uint32_t candidate = (start + step) % 65536;
        bool error = false;
        if (candidate != 0 && keyIsFree(candidate, &error)) {
            return static_cast<uint16_t>(candidate);
        }
        // A database that fails once would probably fail for the remaining candidates too, so the
        // search ends here.
        if (error) {
            return 0;
        }
    }
    return 0;
}

bool openDatabase() {
    HistoryState& h = history();
    if (h.db) {
        return true;
    }
    const std::vector<plat::SortOrder> moreSorts{{kHistoryPropVisited, PropType::FileTime, true}};
    if (!OpenKeyedDatabase(h.db, kHistoryDatabaseName, kHistoryDatabaseType, kHistoryPropKey, moreSorts, true)) {
        return false;
    }
    bool error = false;
    // Makes sure a record with key 0 exists, writing it when the key is still free.
    if (keyIsFree(0, &error) && h.db->write(0, {Property::ofU32(kHistoryPropKey, 0)}) == 0) {
        error = true;
    }
    if (error) {
        // Closing the handle keeps a half-prepared database from passing the test at the top; the
        // next call starts over.
        h.db.reset();
        return false;
    }
    return true;
}

// Drops the lists in memory without touching their records; HistoryInit deletes the whole database
// afterwards.
void forgetDescriptors() {
    HistoryState& h = history();
    if (!h.descriptorsReady) {
        return;
    }
    h.descriptors = {};
    h.descriptorsReady = false;
}

// Removes the entry at `index`: its record and its list element.
void removeEntry(HistoryDescriptor& d, int32_t index) {
    HistoryItem* item = itemAt(d, index);
    history().db->deleteRecord(item->record);  // a record left behind goes with the database
    uint32_t cost = item->urlChars + item->formBytes;
    d.total = d.total >= cost ? d.total - cost : 0;
    d.entries.erase(d.entries.begin() + index);
}

// Removes entries from the end farther from the current entry, never the
// current one, until the total is below the limit.
void trim(HistoryDescriptor& d) {
    // A total equal to the limit is accepted, but once trimming starts it goes on until the total
    // is below it: with a limit of 100, a total of 100 stays and 101 is cut to 99 or less.
    if (d.total <= d.limit) {
        return;
    }
    while (d.total >= d.limit && d.entries.size() > 1) {
        // This index is also the number of older entries, and `position` the number of newer ones.
        // With 5 entries and position 1 there are 3 older, so the oldest goes; with position 3
        // there is 1 older, so the newest goes. A tie takes the oldest.
        const int32_t current = newestIndex(d) - d.position;
        if (current >= d.position) {
            removeEntry(d, 0);
        } else {
            removeEntry(d, newestIndex(d));
            // With the newest entry gone, the current one is a step closer to the end. Removing
            // the oldest needs no such change, as the position counts from the newest.
            --d.position;
        }
    }
}

int startHistory(uint16_t* id) {
    HistoryState& h = history();
    if (!openDatabase()) {
        return kHistoryFailed;
    }
    // Must be set before descriptorFor is asked, which otherwise finds nothing.
    h.descriptorsReady = true;
    // An id of 0 asks for a fresh one, handed back through the same pointer.
    if (*id == 0 && (*id = makeId()) == 0) {
        return kHistoryFailed;
    }
    // Starting a history that is already set up changes nothing, so its entries and position
    // survive.
    if (descriptorFor(*id)) {
        return kHistoryOk;
    }
    HistoryDescriptor d{*id, 0, 0, kHistoryDefaultLimit, {}};
    try {
        d.entries.reserve(kEntriesFirst);
    } catch (const std::bad_alloc&) {
        return kHistoryFailed;
    }
    bool error = false;
    // A record that already holds this id is kept as it is; the list in memory starts empty all
    // the same.
    if (keyIsFree(*id, &error) &&
        h.db->write(0, {Property::ofU32(kHistoryPropKey, *id), Property::ofI32(kHistoryPropPosition, 0),
                        Property::ofU32(kHistoryPropTotal, 0), Property::ofU32(kHistoryPropLimit, 0)}) == 0) {
        error = true;
    }
    if (error) {
        return kHistoryFailed;
    }
    try {
        h.descriptors.insert(placeOf(h.descriptors, *id), std::move(d));
    } catch (const std::bad_alloc&) {
        return kHistoryFailed;
    }
    return kHistoryOk;
}

}  // namespace

int HistoryInit(uint16_t* id) {
    Guard guard(history().lock);
    if (id) {
        return startHistory(id);
    }
    // The handle is closed and the lists dropped before the deletion, since the record ids in them
    // mean nothing without the database. A database that does not exist counts as deleted.
    history().db.reset();
    forgetDescriptors();
    int deleted = DeleteDatabaseByName(0, kHistoryDatabaseName, kHistoryDatabaseType);
    return deleted == kCedbOk || deleted == kCedbNotFound ? kHistoryOk : kHistoryFailed;
}

int HistoryAdd(uint16_t id, const char* url, int32_t* index) {
    Guard guard(history().lock);
    HistoryDescriptor* d = descriptorFor(id);
    if (!d || !url) {
        return kHistoryFailed;
    }
    const int32_t newest = newestIndex(*d);
    // By default the entries newer than the current one go. With 5 entries and position 2, two are
    // dropped and the new entry gets index 3.
    int32_t dropped = d->position;
    if (index && *index >= 0) {
        if (*index > newest) {
            return kHistoryFailed;
        }
        // A given index names the last entry to keep: index 1 of 5 drops three, and the new entry
        // follows at index 2.
        dropped = newest - *index;
    }
    const std::u16string wideUrl = plat::ansiToWide(url);
    // The id moves into the upper 16 bits, so id 3 gives 196608. Keys of entries therefore start
    // at 65536 and cannot meet the plain ids, which end at 65535.
    const uint32_t key = static_cast<uint32_t>(id) * 65536u;
    // Written before anything is dropped, so a failed write leaves the history as it was.
    ObjectId record = history().db->write(
        0, {Property::ofU32(kHistoryPropKey, key), Property::ofFileTime(kHistoryPropVisited, plat::fileTimeNow()),
            Property::ofText(kHistoryPropUrl, wideUrl)});
    if (record == 0) {
        return kHistoryFailed;
    }
    for (int32_t i = 0; i < dropped; ++i) {
        removeEntry(*d, newestIndex(*d));
    }
    HistoryItem item{record, static_cast<uint32_t>(wideUrl.size()), 0};
    try {
        d->entries.push_back(item);
    } catch (const std::bad_alloc&) {
        history().db->deleteRecord(record);  // nothing was dropped: the list had room then
        return kHistoryFailed;
    }
    d->total += item.urlChars;
    // The new entry becomes the current one before trim runs, which keeps the current entry and so
    // cannot remove the one just added.
    d->position = 0;
    trim(*d);
    // Worked out after trimming, because removing old entries shifts the indexes down.
    if (index) {
        *index = newestIndex(*d) - d->position;
    }
    return kHistoryOk;
}

int HistoryUpdate(uint16_t id, const char* url, const HistoryScroll* scroll, const HistoryFormRecords* form,
                  int32_t index) {
    Guard guard(history().lock);
    HistoryDescriptor* d = descriptorFor(id);
    if (!d || (form && !form->data && form->size > 0)) {
        return kHistoryFailed;
    }
    // A negative index means the current entry. In an empty list this gives -1, which the next
    // test refuses.
    const int32_t at = index < 0 ? newestIndex(*d) - d->position : index;
    if (at < 0 || at > newestIndex(*d)) {
        return kHistoryFailed;
    }
    std::vector<Property> values;
    std::u16string wideUrl;
    if (url) {
        wideUrl = plat::ansiToWide(url);
        values.push_back(Property::ofText(kHistoryPropUrl, wideUrl));
    }
    if (scroll) {
        values.push_back(Property::ofI32(kHistoryPropScrollX, scroll->x));
        values.push_back(Property::ofI32(kHistoryPropScrollY, scroll->y));
    }
    if (form) {
        values.push_back(Property::ofBlob(kHistoryPropForm, std::vector<uint8_t>(form->data, form->data + form->size)));
    }
    HistoryItem* item = itemAt(*d, at);
    // The record is written before the counts change, so a failed write leaves both as they were.
    // With nothing to store the call succeeds without a write.
    if (!values.empty() && history().db->write(item->record, values) == 0) {
        return kHistoryFailed;
    }
    const uint32_t before = item->urlChars + item->formBytes;
    if (url) {
        item->urlChars = static_cast<uint32_t>(wideUrl.size());
    }
    if (form) {
        item->formBytes = form->size;
    }
    // Replaces the entry's old share by the new one: a total of 500 with a share of 130 that
    // becomes 40 gives 410. No trimming happens here; a total above the limit waits for the next
    // HistoryAdd or a lowered limit.
    d->total = d->total - before + item->urlChars + item->formBytes;
    return kHistoryOk;
}

int HistoryGetEntry(uint16_t id, int32_t delta, HistoryEntry* entry, HistoryStep* step) {
    Guard guard(history().lock);
    HistoryDescriptor* d = descriptorFor(id);
    if (!d) {
        return kHistoryFailed;
    }
    // A positive delta goes back to older entries. The sum is taken in 64 bits so that an extreme
    // delta cannot overflow before the range check.
    const int64_t moved = static_cast<int64_t>(d->position) + delta;
    if (moved < 0 || moved > newestIndex(*d)) {
        return kHistoryFailed;
    }
    // The move takes effect even when the caller passes no `entry` and just wants to step.
    d->position = static_cast<int32_t>(moved);
    const int32_t at = newestIndex(*d) - d->position;
    if (step) {
        step->delta = delta;
        step->index = at;
    }
    if (!entry) {
        return kHistoryOk;
    }
    plat::PropertyDatabase& db = *history().db;
    std::optional<std::vector<Property>> record;
    if (!db.seek(SeekType::ByObjectId, itemAt(*d, at)->record) || !(record = db.read())) {
        return kHistoryFailed;
    }
    *entry = HistoryEntry{};
    if (const Property* p = FindProperty(*record, kHistoryPropUrl, PropType::String)) {
        entry->url = p->text;
    }
    if (const Property* p = FindProperty(*record, kHistoryPropVisited, PropType::FileTime)) {
        entry->visited = p->fileTime;
    }
    // Scroll offsets are signed but fetched as unsigned bits; the cast brings a negative offset
    // back.
    entry->scrollX = static_cast<int32_t>(PropertyU32(*record, kHistoryPropScrollX, PropType::I4));
    entry->scrollY = static_cast<int32_t>(PropertyU32(*record, kHistoryPropScrollY, PropType::I4));
    if (const Property* p = FindProperty(*record, kHistoryPropForm, PropType::Blob)) {
        entry->formRecords = p->blob;
    }
    return kHistoryOk;
}

int HistoryMove(uint16_t id, int32_t delta) {
    Guard guard(history().lock);
    HistoryDescriptor* d = descriptorFor(id);
    if (!d) {
        return kHistoryFailed;
    }
    // The sign is the reverse of HistoryGetEntry's: from position 2, a delta of 1 leads to
    // position 1 here and to 3 there.
    const int64_t moved = static_cast<int64_t>(d->position) - delta;
    // The lower bound of 0 for the maximum lets a delta of 0 succeed on an empty list.
    if (moved < 0 || moved > std::max(newestIndex(*d), 0)) {
        return kHistoryFailed;
    }
    d->position = static_cast<int32_t>(moved);
    return kHistoryOk;
}

int HistoryClear(uint16_t id) {
    Guard guard(history().lock);
    HistoryDescriptor* d = descriptorFor(id);
    if (id == 0 || !d) {
        return kHistoryFailed;
    }
    // Taking entries from the end spares the vector from moving the rest. The descriptor and its
    // limit stay, so the id can be used further.
    while (!d->entries.empty()) {
        removeEntry(*d, newestIndex(*d));
    }
    d->position = 0;
    d->total = 0;
    return kHistoryOk;
}

int HistoryStatus(uint16_t id, int32_t* count, int32_t* position) {
    Guard guard(history().lock);
    HistoryDescriptor* d = descriptorFor(id);
    if (!d) {
        return kHistoryFailed;
    }
    if (count) {
        *count = static_cast<int32_t>(d->entries.size());
    }
    if (position) {
        *position = d->position;
    }
    return kHistoryOk;
}

int HistoryGetLimit(uint16_t id, uint32_t* limit) {
    Guard guard(history().lock);
    HistoryDescriptor* d = descriptorFor(id);
    if (!d || !limit) {
        return kHistoryFailed;
    }
    *limit = d->limit;
    return kHistoryOk;
}

int HistorySetLimit(uint16_t id, uint32_t limit) {
    Guard guard(history().lock);
    HistoryDescriptor* d = descriptorFor(id);
    if (!d) {
        return kHistoryFailed;
    }
    const bool lower = limit < d->limit;
    // Set before trimming because trim compares against it. Even a limit of 0 leaves the current
    // entry in place.
    d->limit = limit;
    if (lower) {
        trim(*d);
    }
    return kHistoryOk;
}

// An empty function brings back the built-in generator.
void setHistoryRandomSource(std::function<uint32_t()> source) {
    Guard guard(history().lock);
    history().random = std::move(source);
}

}  // namespace qvr
