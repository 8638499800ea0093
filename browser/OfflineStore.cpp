/*
 * Keeps offline requests and their replies as entries of a property database, with the page
 * records themselves in a separate content store. An entry refers to its records by lists of key
 * and kind pairs, and each listed pair stands for one reference on a body in that store.
 * OfflineStoreAddRequest creates the entry under a fresh id, OfflineStoreAddReply later finds it
 * by that id and fills its reply list record by record, and OfflineStoreRead turns the lists back
 * into record sets. Database reads act on the record the last seek found, so a seek comes right
 * before each read.
 */
#include "browser/OfflineStore.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "browser/OfflineRecordFields.h"
#include "engine/browser/LocalMemory.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/store/utils_cedb.h"
#include "platform/Error.h"
#include "platform/process/DeviceRandom.h"
#include "platform/process/Process.h"
#include "platform/protect/DataProtection.h"
#include "platform/text/WideText.h"

namespace qvrweb {

namespace {

using RecordList = std::vector<std::pair<uint32_t, uint32_t>>;

// Layout: a 32-bit count, then 8 bytes for each pair (key, kind), in the device's own byte order.
// Two pairs make 4 + 2 * 8 = 20 bytes. ParseOfflineRecordList reads the same layout, so the two
// must change together.
std::vector<uint8_t> listBlob(const RecordList& list) {
    std::vector<uint8_t> blob(4 + list.size() * 8);
    const uint32_t count = static_cast<uint32_t>(list.size());
    std::memcpy(blob.data(), &count, 4);
    for (size_t i = 0; i < list.size(); ++i) {
        std::memcpy(blob.data() + 4 + i * 8, &list[i].first, 4);
        std::memcpy(blob.data() + 8 + i * 8, &list[i].second, 4);
    }
    return blob;
}

// Moves the database's current record, which the next read uses. Entry 0 is refused here; this is
// what drops content that follows a reply to an unknown request.
bool seekTo(OfflineStore* store, plat::ObjectId entry) {
    return store->database && entry != 0 && store->database->seek(plat::SeekType::ByObjectId, entry).has_value();
}

std::optional<std::vector<plat::Property>> readEntry(OfflineStore* store, plat::ObjectId entry,
                                                     const std::vector<uint16_t>& wanted) {
    if (!seekTo(store, entry)) {
        return std::nullopt;
    }
    return store->database->read(&wanted);
}

// Adds one record to the content store, or a reference to its body when the
// store has it already. The list entry for it, or nullopt when it can't be kept.
std::optional<std::pair<uint32_t, uint32_t>> storeBody(OfflineStore* store, const uint8_t* record, uint32_t size) {
    const char* url = qvr::RecordUrl(record);
    // The content kind is only asked for when the fixed header has at least 12 bytes. Otherwise
    // the kind is 0, the value that marks an unfilled slot in a reply list.
    const uint32_t kind = qvr::FixedHeaderSize(record) >= 12 ? qvr::PageContentKind(record) : 0;
    if (!store->contentStore || !url || kind == 0) {
        return std::nullopt;  // a free-marked entry could never be released
    }
    uint32_t key = 0;
    const int added = qvr::StoreAdd(store->contentStore, url, kind, record, size, &key);
    if (added == qvr::kStoreExists) {
        // The body is shared with whoever stored it first. The extra reference lets this entry
        // release its share later without taking the body from the others.
        if (qvr::StoreAddBodyRef(store->contentStore, key, kind) != qvr::kStoreOk) {
            return std::nullopt;
        }
    } else if (added != qvr::kStoreOk) {
        return std::nullopt;
    }
    return std::make_pair(key, kind);
}

void releaseBodies(OfflineStore* store, const RecordList& list) {
    for (const auto& [key, kind] : list) {
        // Slots that were announced but never filled have kind 0 and hold no reference.
        if (kind != 0 && store->contentStore) {
            qvr::StoreReleaseBody(store->contentStore, key, kind);
        }
    }
}

bool idIsFree(OfflineStore* store, uint16_t id, bool* error) {
    // Seeks by value and so moves the database's current record; a caller can't rely on an earlier
    // seek afterwards.
    if (store->database->seekValue(plat::SeekType::ValueFirstEqual, plat::Property::ofU16(kOfflinePropId, id))) {
        return false;
    }
    *error = plat::lastError() != plat::kErrFileNotFound;
    return !*error;
}

// A free id, or 0 when every id is taken or the database can't be searched;
// 0 is never an entry's id, so a lookup of 0 can't match anything.
uint16_t makeId(OfflineStore* store) {
    // Starts at a random point from 0 to 65534 and tries each 16-bit value once. From 65000, step
    // 536 reaches 65536, which wraps to 0 and is skipped, and the search goes on at 1.
    const uint32_t start = static_cast<uint32_t>(plat::deviceRand()) % 65535;
    for (uint32_t step = 0; step < 65536; ++step) {
        const uint16_t candidate = static_cast<uint16_t>((start + step) % 65536);
        bool error = false;
        if (candidate != 0 && idIsFree(store, candidate, &error)) {
            return candidate;
        }
        // A failing database would fail for the other candidates too, so the search ends at the
        // first error.
        if (error) {
            return 0;
        }
    }
    return 0;
}

// The caller owns the returned set. Bodies that can't be read are passed over, so the set may hold
// fewer records than the list; an empty list gives an empty set, and null means only that no set
// could be made.
qvr::StoreRecordSet* readBodies(OfflineStore* store, const RecordList& list) {
    qvr::StoreRecordSet* set = qvr::StoreRecordSet::Create();
    if (!set) {
        return nullptr;
    }
    for (const auto& [key, kind] : list) {
        if (kind != 0 && store->contentStore) {
            qvr::StoreRead(store->contentStore, key, kind, &set);
        }
    }
    return set;
}

}  // namespace

// The entry owns one reference on each set it holds, so a pointer taken from it must not be used
// after the entry is gone unless a reference was added.
OfflineEntry::~OfflineEntry() {
    if (requestRecords) {
        requestRecords->Release();
    }
    if (replyRecords) {
        replyRecords->Release();
    }
}

std::optional<RecordList> ParseOfflineRecordList(const std::vector<uint8_t>& blob) {
    if (blob.size() < 4) {
        return std::nullopt;
    }
    uint32_t count = 0;
    std::memcpy(&count, blob.data(), 4);
    // The count must fit the blob exactly: 20 bytes need a count of 2. Dividing the size avoids
    // multiplying an unchecked count, where 0x20000000 * 8 would wrap to 0 in 32 bits. It also
    // bounds the allocation below by the blob's real size.
    if ((blob.size() - 4) / 8 != count || (blob.size() - 4) % 8 != 0) {
        return std::nullopt;
    }
    RecordList list(count);
    for (uint32_t i = 0; i < count; ++i) {
        std::memcpy(&list[i].first, blob.data() + 4 + i * 8, 4);
        std::memcpy(&list[i].second, blob.data() + 8 + i * 8, 4);
    }
    return list;
}

// Opens in the order volume, database, content store, since the later ones live on the volume. A
// store that fails on the way is taken down again and *out stays null; only the content store may
// be missing in an opened store.
int OfflineStoreOpen(OfflineStore** out, const char16_t* name, const char16_t* volumeFile,
                     qvr::StoreHandle* contentStore) {
    if (!out || !name || !*name) {
        return kOfflineBadArgument;
    }
    *out = nullptr;
    auto* store = new (std::nothrow) OfflineStore;
    if (!store) {
        return kOfflineNoMemory;
    }
    if (volumeFile && *volumeFile) {
        store->volumeFile = volumeFile;
        store->volume = plat::mountVolume(store->volumeFile, true);
        if (store->volume == 0) {
            delete store;
            return kOfflineNoMemory;
        }
        // Set only for a volume mounted here, so closing doesn't unmount anything when no volume
        // file was given.
        store->mounted = true;
    }
    const std::u16string dbName = std::u16string(name) + u".Offline";
    store->database = plat::PropertyDatabase::open(dbName, kOfflinePropId, store->volume, true);
    // Only a missing database is created. After another error an existing one may be there, and it
    // is left as it is. The error code must be read before another call can change it.
    if (!store->database && plat::lastError() == plat::kErrFileNotFound) {
        // Lookups go by id, so the database is created with the sort order that both open calls
        // name.
        const plat::SortOrder byId{kOfflinePropId, plat::PropType::UI2};
        // A duplicate name means that the database has come into being since the first open, so
        // opening it again is right in that case too.
        if (plat::PropertyDatabase::create(dbName, kOfflineDatabaseType, {byId}, store->volume) != 0 ||
            plat::lastError() == plat::kErrDupName) {
            store->database = plat::PropertyDatabase::open(dbName, kOfflinePropId, store->volume, true);
        }
    }
    if (!store->database) {
        // Closing also unmounts the volume, which a plain delete would leave mounted.
        OfflineStoreClose(&store);
        return kOfflineNoMemory;
    }
    store->oid = store->database->oid();
    if (contentStore) {
        // Closing releases the handle in either case, so a handle lent by the caller needs a
        // reference of its own here.
        qvr::StoreAddHandleRef(contentStore);
        store->contentStore = contentStore;
    } else {
        qvr::StoreVolume volume;
        volume.id = store->volume;
        // Failure is tolerated: entries can still be kept and found, but storeBody then refuses
        // every record and no bodies are read back.
        if (qvr::StoreOpen(&store->contentStore, name, &volume) != qvr::kStoreOk) {
            store->contentStore = nullptr;
        }
    }
    *out = store;
    return kOfflineOk;
}

void OfflineStoreClose(OfflineStore** store) {
    if (!store || !*store) {
        return;
    }
    OfflineStore* s = *store;
    // The database and the content store are let go before the volume under them is unmounted.
    s->database.reset();
    if (s->contentStore) {
        qvr::StoreReleaseHandle(s->contentStore);
    }
    if (s->mounted) {
        plat::unmountVolume(s->volume);
    }
    delete s;
    *store = nullptr;
}

// Collects everything about the request in `props` and writes it at once as a new entry. The
// page's records, its form state and its title are each optional: a part the sink can't supply is
// left out and the request is still kept.
int OfflineStoreAddRequest(OfflineStore* store, const char* url, const OfflineCredentials* credentials,
                           qvr::LoaderSink* sink) {
    if (!store || !store->database || !url) {
        return kOfflineBadArgument;
    }
    const uint16_t id = makeId(store);
    if (id == 0) {
        return kOfflineNoMemory;  // no id left to give
    }
    std::vector<plat::Property> props;
    uint32_t state = 0;
    props.push_back(plat::Property::ofU16(kOfflinePropId, id));
    props.push_back(plat::Property::ofFileTime(kOfflinePropTime, plat::fileTimeNow()));
    const size_t urlLength = std::strlen(url);
    // The terminating NUL is stored with the address; OfflineStoreRead cuts the text there.
    props.push_back(plat::Property::ofBlob(kOfflinePropUrl, std::vector<uint8_t>(url, url + urlLength + 1)));
    if (credentials) {
        // User name and password are joined, each with a NUL behind it: "ann" and "xy" become 4 +
        // 3 = 7 bytes. OfflineStoreRead splits them at the first NUL, so a NUL inside the user
        // name would move the boundary.
        std::vector<uint8_t> blob(credentials->user.begin(), credentials->user.end());
        blob.push_back(0);
        blob.insert(blob.end(), credentials->password.begin(), credentials->password.end());
        blob.push_back(0);
        // The password never reaches the database in clear.
        std::vector<uint8_t> sealed = plat::protectData(blob.data(), blob.size());
        std::fill(blob.begin(), blob.end(), uint8_t{0});
        // Without sealing the request isn't filed at all, rather than being kept without its
        // login.
        if (sealed.empty()) {
            return kOfflineNoMemory;
        }
        props.push_back(plat::Property::ofBlob(kOfflinePropCredentials, std::move(sealed)));
    }
    if (sink && sink->table) {
        qvr::RecordSet* records = nullptr;
        if (sink->table->getCurrentRecordSet && sink->table->getCurrentRecordSet(sink, &records) == 0 && records) {
            RecordList list;
            for (int32_t i = 0; i < records->GetCount(); ++i) {
                const uint8_t* record = records->GetRecord(i);
                if (!record) {
                    break;
                }
                // A record that can't be stored is left out of the list, so request lists have no
                // empty slots, unlike reply lists.
                if (auto entry = storeBody(store, record, qvr::RecordLength(record))) {
                    list.push_back(*entry);
                }
            }
            props.push_back(plat::Property::ofBlob(kOfflinePropRequest, listBlob(list)));
            // Set as soon as the sink delivered a record set, even if the list ended up empty. The
            // bit therefore doesn't promise that there is a page to show.
            state |= kOfflineRequestStored;
        }
        uint8_t* formState = nullptr;
        uint32_t formLength = 0;
        if (sink->table->getCurrentRecords && sink->table->getCurrentRecords(sink, &formState, &formLength) == 0 &&
            formState) {
            props.push_back(
                plat::Property::ofBlob(kOfflinePropFormState, std::vector<uint8_t>(formState, formState + formLength)));
            // The sink handed this buffer over, so it is freed here once its bytes are copied into
            // the property.
            qvr::memFree(formState);
        }
        const char* title = nullptr;
        if (sink->table->getPageValue && sink->table->getPageValue(sink, &title) == 0 && title) {
            props.push_back(plat::Property::ofText(kOfflinePropTitle, plat::ansiToWide(title)));
        }
    }
    // Written in every case, also as 0, because later replies and status lists start from the
    // stored value.
    props.push_back(plat::Property::ofU32(kOfflinePropState, state));
    store->database->write(0, props);  // a failed write is not reported
    return kOfflineOk;
}

// Works in two steps joined by *current. A reply start picks the entry and reserves one slot for
// each announced record; each further record then goes to the first free slot of that entry. The
// list is read from the database each time, so *current is all the caller has to carry between
// calls.
int OfflineStoreAddReply(OfflineStore* store, plat::ObjectId* current, const uint8_t* record, uint32_t size) {
    if (!store || !store->database || !current || !record) {
        return kOfflineBadArgument;
    }
    // From here on `size` is the record's own length, which may be less than the bytes passed in.
    size = CheckedRecordLength(record, size);
    if (size == 0) {
        return kOfflineBadArgument;
    }
    const std::vector<uint16_t> wanted = {kOfflinePropState, kOfflinePropReply};
    if (qvr::RecordKind(record) == kOfflineKindReplyStart) {
        const auto fields = ReplyStartFields(record, size);
        if (!fields) {
            return kOfflineBadArgument;
        }
        *current = 0;
        plat::ObjectId entry = 0;
        // *current was cleared first, so after an unknown id the content that follows isn't added
        // to the previous reply.
        if (OfflineStoreFind(store, fields->requestId, &entry) != kOfflineOk) {
            return kOfflineOk;  // a reply to no kept request is dropped with its content
        }
        auto props = readEntry(store, entry, wanted);
        if (!props) {
            return kOfflineBadArgument;
        }
        uint32_t state = qvr::PropertyU32(*props, kOfflinePropState, plat::PropType::UI4);
        // A second reply to the same request replaces the first. The old bodies are released
        // before the list naming them is overwritten, since nothing would know of those references
        // afterwards.
        if (state & kOfflineReplyStored) {
            if (const plat::Property* old = qvr::FindProperty(*props, kOfflinePropReply, plat::PropType::Blob)) {
                if (auto list = ParseOfflineRecordList(old->blob)) {
                    releaseBodies(store, *list);
                }
            }
        }
        RecordList fresh;
        if (fields->recordCount > 0) {
            // One {0, 0} pair for each announced record, kind 0 meaning free. Three records give a
            // blob of 4 + 3 * 8 = 28 bytes; the highest count, 65535, gives 524284.
            fresh.assign(fields->recordCount, {0, 0});
            state |= kOfflineReplyStored;
        } else {
            // A reply without records counts as an error. The stored bit goes because the list
            // written below is empty.
            state = (state & ~uint32_t{kOfflineReplyStored}) | kOfflineReplyError;
        }
        // State and list go into one write, so that they change together.
        store->database->write(entry, {plat::Property::ofU32(kOfflinePropState, state),
                                       plat::Property::ofBlob(kOfflinePropReply, listBlob(fresh))});
        *current = entry;
        return kOfflineOk;
    }

    auto props = readEntry(store, *current, wanted);
    // Also taken when *current is 0, that is, when the reply start named no kept request.
    if (!props) {
        return kOfflineBadArgument;
    }
    const plat::Property* blob = qvr::FindProperty(*props, kOfflinePropReply, plat::PropType::Blob);
    // Without a readable list there are no slots to fill, so the record is refused instead of
    // starting a new list.
    auto list = blob ? ParseOfflineRecordList(blob->blob) : std::nullopt;
    if (!list) {
        return kOfflineBadArgument;
    }
    if (qvr::CheckRecordSet(record, size) != qvr::kRecordOk) {
        return kOfflineBadArgument;  // its address and kind can't be read safely
    }
    // If a body can't be stored its slot stays free and the next record takes it. With 3 announced
    // and the second failing, the third lands in slot 2 and the last slot stays empty.
    for (auto& slot : *list) {
        if (slot.second == 0) {
            if (auto entry = storeBody(store, record, size)) {
                slot = *entry;
                store->database->write(*current, {plat::Property::ofBlob(kOfflinePropReply, listBlob(*list))});
            }
            return kOfflineOk;
        }
    }
    return kOfflineOk;  // beyond the announced count: dropped
}

// Adds status bits to the kept requests a list names. Ids without an entry, and entries that can't
// be read, are skipped, so one bad id doesn't hold up the others.
int OfflineStoreMarkStatus(OfflineStore* store, const uint8_t* record, uint32_t size) {
    if (!store || !store->database || !record) {
        return kOfflineBadArgument;
    }
    const auto ids = StatusListIds(record, size);
    if (!ids) {
        return kOfflineBadArgument;
    }
    for (size_t i = 0; i < ids->ids.size(); ++i) {
        plat::ObjectId entry = 0;
        if (OfflineStoreFind(store, ids->ids[i], &entry) != kOfflineOk) {
            continue;
        }
        const std::vector<uint16_t> wanted = {kOfflinePropState};
        auto props = readEntry(store, entry, wanted);
        if (!props) {
            continue;
        }
        uint32_t state = qvr::PropertyU32(*props, kOfflinePropState, plat::PropType::UI4);
        // The position in the list decides the bit. With counts 2 and 1, ids 0 and 1 get
        // kOfflineListedFirst and id 2 gets kOfflineReplyError. Bits are only added, so what was
        // known of the entry before is kept.
        state |= (i < ids->firstCount ? kOfflineListedFirst : kOfflineReplyError) | kOfflineStatusListed;
        store->database->write(entry, {plat::Property::ofU32(kOfflinePropState, state)});
    }
    return kOfflineOk;
}

int OfflineStoreFind(OfflineStore* store, uint16_t id, plat::ObjectId* entry) {
    if (!store || !store->database || !entry) {
        return kOfflineBadArgument;
    }
    if (id == 0) {
        return kOfflineNotFound;  // never handed out: a 0 read from a reply or a query names nothing
    }
    // *entry is written only on success; on failure the caller's value stays as it was.
    auto found = store->database->seekValue(plat::SeekType::ValueFirstEqual, plat::Property::ofU16(kOfflinePropId, id));
    if (!found) {
        return kOfflineNotFound;
    }
    *entry = *found;
    return kOfflineOk;
}

// out->mask is both question and answer: its bits choose what to read, and on success it holds
// only what was found. Callers must test the bit before they use a field, and set the mask again
// before they reuse the object.
int OfflineStoreRead(OfflineStore* store, plat::ObjectId entry, OfflineEntry* out) {
    if (!store || !store->database || !out) {
        return kOfflineBadArgument;
    }
    if (!seekTo(store, entry)) {
        return kOfflineNotFound;
    }
    static const std::pair<uint32_t, uint16_t> kProperties[] = {
        {kOfflineMaskId, kOfflinePropId},
        {kOfflineMaskState, kOfflinePropState},
        {kOfflineMaskTime, kOfflinePropTime},
        {kOfflineMaskTitle, kOfflinePropTitle},
        {kOfflineMaskUrl, kOfflinePropUrl},
        {kOfflineMaskCredentials, kOfflinePropCredentials},
        {kOfflineMaskRequest, kOfflinePropRequest},
        {kOfflineMaskReply, kOfflinePropReply},
        {kOfflineMaskFormState, kOfflinePropFormState},
    };
    // Only the properties asked for are requested, so a lookup of the state alone doesn't load
    // lists or credentials.
    std::vector<uint16_t> wanted;
    for (const auto& [bit, id] : kProperties) {
        if (out->mask & bit) {
            wanted.push_back(id);
        }
    }
    auto props = store->database->read(&wanted);
    if (!props) {
        return kOfflineUnreadable;
    }
    const std::vector<plat::Property>& p = *props;
    uint32_t found = 0;
    using plat::PropType;
    // A property stored with another type than expected isn't matched and reads as missing, here
    // and below.
    if (const auto* v = qvr::FindProperty(p, kOfflinePropId, PropType::UI2); v && (out->mask & kOfflineMaskId)) {
        out->id = static_cast<uint16_t>(v->integer);
        found |= kOfflineMaskId;
    }
    if (const auto* v = qvr::FindProperty(p, kOfflinePropState, PropType::UI4); v && (out->mask & kOfflineMaskState)) {
        // Keeps only the low 8 bits of the stored 32-bit state.
        out->state = static_cast<uint8_t>(v->asU32());
        found |= kOfflineMaskState;
    }
    if (const auto* v = qvr::FindProperty(p, kOfflinePropTime, PropType::FileTime);
        v && (out->mask & kOfflineMaskTime)) {
        out->time = v->fileTime;
        found |= kOfflineMaskTime;
    }
    if (const auto* v = qvr::FindProperty(p, kOfflinePropTitle, PropType::String);
        v && (out->mask & kOfflineMaskTitle)) {
        out->title = v->text;
        found |= kOfflineMaskTitle;
    }
    if (const auto* v = qvr::FindProperty(p, kOfflinePropUrl, PropType::Blob); v && (out->mask & kOfflineMaskUrl)) {
        // Without a NUL the whole blob is taken, so the search can't leave it.
        const auto end = std::find(v->blob.begin(), v->blob.end(), uint8_t{0});
        out->url.assign(v->blob.begin(), end);
        found |= kOfflineMaskUrl;
    }
    if (const auto* v = qvr::FindProperty(p, kOfflinePropCredentials, PropType::Blob);
        v && (out->mask & kOfflineMaskCredentials)) {
        // Entries of older stores hold the pair in clear; they still read.
        std::optional<std::vector<uint8_t>> plain;
        if (plat::isProtectedBlob(v->blob.data(), v->blob.size())) {
            plain = plat::unprotectData(v->blob.data(), v->blob.size());
        } else {
            plain = v->blob;
        }
        if (plain) {  // altered or of another device: reads as none
            // Without any NUL the whole text is the user name and the password is empty.
            const auto userEnd = std::find(plain->begin(), plain->end(), uint8_t{0});
            out->credentials.user.assign(plain->begin(), userEnd);
            out->credentials.password.clear();
            if (userEnd != plain->end()) {
                const auto passwordEnd = std::find(userEnd + 1, plain->end(), uint8_t{0});
                out->credentials.password.assign(userEnd + 1, passwordEnd);
            }
            // Clears the decoded copy once both parts have been taken from it.
            std::fill(plain->begin(), plain->end(), uint8_t{0});
            found |= kOfflineMaskCredentials;
        }
    }
    const std::pair<uint32_t, std::pair<uint16_t, qvr::StoreRecordSet**>> lists[] = {
        {kOfflineMaskRequest, {kOfflinePropRequest, &out->requestRecords}},
        {kOfflineMaskReply, {kOfflinePropReply, &out->replyRecords}},
    };
    // Request and reply lists are handled alike; each row ties a mask bit to its property and to
    // the field that receives the set.
    for (const auto& [bit, where] : lists) {
        const auto* v = qvr::FindProperty(p, where.first, PropType::Blob);
        if (!v || !(out->mask & bit)) {
            continue;
        }
        const auto list = ParseOfflineRecordList(v->blob);
        if (!list) {
            continue;  // a damaged list reads as none
        }
        qvr::StoreRecordSet* set = readBodies(store, *list);
        if (!set) {
            // The mask still holds the question in this case, so it tells nothing about what was
            // read. A set already placed in `out` remains owned by it.
            return kOfflineUnreadable;
        }
        // An entry object that is read into again may still hold a set from before; its reference
        // would be lost by the assignment.
        if (*where.second) {
            (*where.second)->Release();
        }
        *where.second = set;
        found |= bit;
    }
    if (const auto* v = qvr::FindProperty(p, kOfflinePropFormState, PropType::Blob);
        v && (out->mask & kOfflineMaskFormState)) {
        // Handed out as stored, with no look at the record's inner length. ServeOfflinePage checks
        // that itself before it passes the data on.
        out->formState = v->blob;
        found |= kOfflineMaskFormState;
    }
    out->mask = found;
    return kOfflineOk;
}

}  // namespace qvrweb
