#include "core/database/CQVRDatabase.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <optional>
#include <unordered_set>

#include "core/database/DatabaseNotices.h"
#include "core/database/KindHandles.h"
#include "core/database/LookupKeys.h"
#include "core/database/RecordLayout.h"
#include "core/services/DecString.h"
#include "core/services/Log.h"
#include "platform/Error.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/text/WideText.h"

using plat::ObjectId;
using plat::Property;
using plat::PropertyDatabase;
using plat::SeekType;

namespace {

constexpr std::array<CONN_ELEM, kConnElemCount> kCreationOrder = {
    ELEM_PHONE,    ELEM_COUNTRY, ELEM_ISP,          ELEM_CONN_TYPE, ELEM_PROTOCOL, ELEM_ROAMING,
    ELEM_OVERRIDE, ELEM_EMAIL,   ELEM_PROXY_SERVER, ELEM_APP,       ELEM_ACCESS,   ELEM_DISABLE,
};

// The delivered data: what ELEM_ALL tests for and what Reset deletes (in this order).
constexpr std::array<CONN_ELEM, 8> kExistenceSet = {
    ELEM_PHONE, ELEM_COUNTRY, ELEM_ISP, ELEM_CONN_TYPE, ELEM_PROTOCOL, ELEM_ROAMING, ELEM_PROXY_SERVER, ELEM_EMAIL,
};
constexpr std::array<CONN_ELEM, 8> kResetOrder = {
    ELEM_PHONE, ELEM_COUNTRY, ELEM_ISP, ELEM_CONN_TYPE, ELEM_EMAIL, ELEM_PROTOCOL, ELEM_ROAMING, ELEM_PROXY_SERVER,
};

constexpr size_t kImsiIspDigits = 5;
constexpr size_t kImsiCountryDigits = 3;

// The notices of an object made without any: they tell nobody.
DatabaseNotices& silentNotices() {
    static DatabaseNotices silent;
    return silent;
}

// Between the databases of CreateDB and Reset, so that a window stays
// responsive; not inside a running transaction (an import's), where the
// code of a served message would join it.
void betweenDatabases(DatabaseNotices& notices) {
    if (!plat::Transaction::isOpenOnThisThread()) {
        notices.betweenDatabases();
    }
}

bool deleteDatabase(KindHandles& handles, CONN_ELEM kind) {
    PropertyDatabase* db = handles.get(kind);
    if (!db) {
        return false;
    }
    ObjectId oid = db->oid();
    handles.forget(kind);
    return PropertyDatabase::remove(oid);
}

// Reads the record under the cursor into `record`. A property that cannot be
// fetched sets g_dwLastError.
bool readCurrent(PropertyDatabase& db, const RecordLayout& layout, void* record, bool unscramble) {
    std::vector<uint16_t> ids = fieldIdsOf(layout);
    auto props = db.read(&ids);
    if (!props) {
        g_dwLastError = plat::lastError();
        return false;
    }
    if (!recordFromProperties(layout, *props, record)) {
        g_dwLastError = plat::kErrInvalidData;
        return false;
    }
    if (unscramble) {
        unscrambleRecord(layout, record);
    }
    return true;
}

BOOL getRecord(KindHandles& handles, CONN_ELEM kind, void* record, LONG i, int unscramble) {
    g_dwLastError = 0;
    const RecordLayout* layout = recordLayout(kind);
    if (!record || !layout || i < 0) {
        return FALSE;
    }
    PropertyDatabase* db = handles.get(kind);
    if (!db || !db->seek(SeekType::Beginning, i)) {
        return FALSE;
    }
    return readCurrent(*db, *layout, record, unscramble != 0) ? TRUE : FALSE;
}

// The first record whose integer key equals `value`, on a handle opened on that key.
std::optional<ObjectId> seekKey(PropertyDatabase& db, uint16_t propId, DWORD value, DWORD* index = nullptr) {
    return db.seekValue(SeekType::ValueFirstEqual, Property::ofU32(propId, value), index);
}

// The record of `ispId` with the connection kind `connKind`, on a handle opened
// on 801. Every record of the provider is examined; one that cannot be read is
// never the answer.
std::optional<ObjectId> seekOverride(PropertyDatabase& db, DWORD ispId, DWORD connKind, DWORD* index) {
    const RecordLayout& layout = *recordLayout(ELEM_OVERRIDE);
    Property key = Property::ofU32(801, ispId);
    auto oid = db.seekValue(SeekType::ValueFirstEqual, key, index);
    while (oid) {
        OVERRIDE record;
        if (readCurrent(db, layout, &record, false) && record.ispId == ispId && record.connKind == connKind) {
            return oid;
        }
        oid = db.seekValue(SeekType::ValueNextEqual, key, index);
    }
    return std::nullopt;
}

bool textMatches(const std::optional<std::vector<Property>>& props, std::u16string_view text) {
    return props && !props->empty() && !(*props)[0].missing && (*props)[0].text == text;
}

// The record number of the record whose text key equals `text` exactly
// (case-sensitive). `db` is open on the text key when that is the kind's sort
// key (EMAIL), else on the kind's own order.
std::optional<DWORD> findTextOn(PropertyDatabase& db, const RecordLayout& layout, std::u16string_view text) {
    std::vector<uint16_t> wanted = {layout.textKeyPropId};
    DWORD index = 0;
    if (layout.textKeyPropId == layout.keyPropId) {
        // Seek on the key's order and confirm: the order may compare without case.
        Property value = Property::ofText(layout.textKeyPropId, std::u16string(text));
        auto oid = db.seekValue(SeekType::ValueFirstEqual, value, &index);
        while (oid) {
            if (textMatches(db.read(&wanted), text)) {
                return index;
            }
            oid = db.seekValue(SeekType::ValueNextEqual, value, &index);
        }
        return std::nullopt;
    }
    if (!db.seek(SeekType::Beginning, 0, &index)) {
        return std::nullopt;
    }
    for (;; ++index) {
        if (textMatches(db.read(&wanted), text)) {
            return index;
        }
        if (!db.seek(SeekType::Current, 1)) {
            return std::nullopt;
        }
    }
}

// The record number (in the kind's own order) of the first record, in that
// order, whose text key equals `text` exactly: a seek on the name order and
// the position of each match, or a walk where the database has no name order
// yet. `checked`: through the handles as KindHandles::get checks them;
// otherwise as last opened, where only a found record counts (it proves the
// handle current) and nullopt means "not known".
std::optional<DWORD> findTextThrough(KindHandles& handles, const RecordLayout& layout, std::u16string_view text,
                                     bool checked) {
    auto handle = [&](uint16_t sortPropId) {
        return checked ? handles.get(layout.kind, sortPropId) : handles.lastOpened(layout.kind, sortPropId);
    };
    if (layout.textKeyPropId == layout.keyPropId) {
        PropertyDatabase* db = handle(layout.keyPropId);
        return db ? findTextOn(*db, layout, text) : std::nullopt;
    }
    PropertyDatabase* byName = handle(layout.textKeyPropId);
    if (!byName) {
        PropertyDatabase* db = checked ? handles.get(layout.kind) : nullptr;
        return db ? findTextOn(*db, layout, text) : std::nullopt;
    }
    std::vector<ObjectId> matches;
    std::vector<uint16_t> wanted = {layout.textKeyPropId};
    Property value = Property::ofText(layout.textKeyPropId, std::u16string(text));
    for (auto oid = byName->seekValue(SeekType::ValueFirstEqual, value); oid;
         oid = byName->seekValue(SeekType::ValueNextEqual, value)) {
        matches.push_back(*oid);
    }
    if (matches.empty()) {
        return std::nullopt;
    }
    PropertyDatabase* db = handle(0);
    if (!db) {
        return std::nullopt;
    }
    std::optional<DWORD> first;
    for (ObjectId oid : matches) {
        DWORD index = 0;
        if (db->seek(SeekType::ByObjectId, oid, &index) && (!first || index < *first)) {
            first = index;
        }
    }
    return first;
}

std::optional<DWORD> findText(KindHandles& handles, const RecordLayout& layout, std::u16string_view text) {
    // The handles as last opened first: only when they find nothing are
    // they checked (a query each) and the look-up made again.
    if (auto found = findTextThrough(handles, layout, text, false)) {
        return found;
    }
    return findTextThrough(handles, layout, text, true);
}

// Walks the records of `kind` in record order and calls `visit` with the ids
// read first (the key and a scrambled match field, plain); stops when visit
// returns false. False when a record cannot be read.
template <class Visit>
bool walkMatchField(KindHandles& handles, CONN_ELEM kind, uint16_t keyId, uint16_t matchId, Visit visit) {
    PropertyDatabase* db = handles.get(kind);
    if (!db) {
        return false;
    }
    if (!db->seek(SeekType::Beginning, 0)) {
        return true;  // no records
    }
    std::vector<uint16_t> wanted = {keyId, matchId};
    for (;;) {
        auto props = db->read(&wanted);
        if (!props || props->size() != 2 || (*props)[0].missing || (*props)[1].missing) {
            g_dwLastError = props ? plat::kErrInvalidData : plat::lastError();
            return false;
        }
        if (!visit(*db, (*props)[0].asU32(), plainTextOf((*props)[1]))) {
            return true;
        }
        if (!db->seek(SeekType::Current, 1)) {
            return true;
        }
    }
}

// The first record in record order whose scrambled field `matchId` holds
// `wanted` in plain text: its key into *id and the whole record, unscrambled,
// into *record.
template <class Record>
bool findFirstWithImsiPrefix(KindHandles& handles, CONN_ELEM kind, uint16_t keyId, uint16_t matchId,
                             std::u16string_view wanted, DWORD* id, Record* record) {
    bool found = false;
    walkMatchField(handles, kind, keyId, matchId, [&](PropertyDatabase& db, DWORD key, const std::u16string& value) {
        if (value != wanted) {
            return true;
        }
        Record read;
        if (readCurrent(db, *recordLayout(kind), &read, true)) {
            found = true;
            if (id)
                *id = key;
            if (record)
                *record = read;
        }
        return false;
    });
    return found;
}

// A record found by the plain copy of its code (LookupKeys.h): its key and
// object id.
struct CodeMatch {
    DWORD id;
    ObjectId oid;
    bool operator<(const CodeMatch& o) const { return id != o.id ? id < o.id : oid < o.oid; }
};

// The first match in the order of the plain code, read whole while the seek
// stands on it: the record a look-up wants unless a later match has a lower
// key.
struct FirstMatch {
    ObjectId oid = 0;
    std::vector<Property> props;
};

// The records of the kind whose plain code is `wanted`, in record order (key,
// then object id), found by a seek on `db`, a handle on the plain code's
// order. Only their keys are read, but for the first one found, which is
// read whole into *first when it is given. A record whose key cannot be
// read is skipped.
std::vector<CodeMatch> recordsWithCodeOn(PropertyDatabase& db, CONN_ELEM kind, std::u16string_view wanted,
                                         FirstMatch* first) {
    const RecordLayout& layout = *recordLayout(kind);
    const std::vector<uint16_t> keyOnly = {layout.keyPropId};
    const std::vector<uint16_t> all = first ? fieldIdsOf(layout) : std::vector<uint16_t>();
    const size_t keyAt =
        first ? static_cast<size_t>(std::find(all.begin(), all.end(), layout.keyPropId) - all.begin()) : 0;
    std::vector<CodeMatch> matches;
    Property value = Property::ofText(plainCopyOf(kind)->plainPropId, std::u16string(wanted));
    for (auto oid = db.seekValue(SeekType::ValueFirstEqual, value); oid;
         oid = db.seekValue(SeekType::ValueNextEqual, value)) {
        const bool whole = first && first->oid == 0;
        auto props = db.read(whole ? &all : &keyOnly);
        const size_t at = whole ? keyAt : 0;
        if (props && at < props->size() && !(*props)[at].missing) {
            matches.push_back(CodeMatch{(*props)[at].asU32(), *oid});
            if (whole) {
                first->oid = *oid;
                first->props = std::move(*props);
            }
        }
    }
    std::sort(matches.begin(), matches.end());
    return matches;
}

// The records with the plain code, as above, through the kind's order on it,
// and in *found the handle they were found on; nullopt when the database has
// no such order yet. The handle is checked only when it finds nothing
// (KindHandles::lastOpened).
std::optional<std::vector<CodeMatch>> recordsWithCode(KindHandles& handles, CONN_ELEM kind, std::u16string_view wanted,
                                                      PropertyDatabase** found, FirstMatch* first = nullptr) {
    const uint16_t order = plainCopyOf(kind)->plainPropId;
    ObjectId tried = 0;
    if (PropertyDatabase* db = handles.lastOpened(kind, order)) {
        auto matches = recordsWithCodeOn(*db, kind, wanted, first);
        if (!matches.empty()) {
            *found = db;
            return matches;
        }
        tried = db->oid();
    }
    PropertyDatabase* db = handles.get(kind, order);
    if (!db) {
        return std::nullopt;
    }
    *found = db;
    if (db->oid() == tried) {
        return std::vector<CodeMatch>();  // the same database: nothing to find
    }
    return recordsWithCodeOn(*db, kind, wanted, first);
}

// The first record of the kind in record order whose code (`matchId`) is
// `wanted`: its key into *id and the whole record, unscrambled, into *record.
// A seek on the plain code's order, or the walk where the database has no
// such order yet. Of the matches only the one wanted is read whole (and the
// first one found, on the way); one that cannot be read is passed over for
// the next.
template <class Record>
bool findFirstWithCode(KindHandles& handles, CONN_ELEM kind, uint16_t matchId, std::u16string_view wanted, DWORD* id,
                       Record* record) {
    const RecordLayout& layout = *recordLayout(kind);
    PropertyDatabase* db = nullptr;
    FirstMatch first;
    auto matches = recordsWithCode(handles, kind, wanted, &db, &first);
    if (!matches) {
        return findFirstWithImsiPrefix(handles, kind, layout.keyPropId, matchId, wanted, id, record);
    }
    const std::vector<uint16_t> all = fieldIdsOf(layout);
    for (const CodeMatch& match : *matches) {
        std::optional<std::vector<Property>> props;
        if (match.oid == first.oid) {
            props = std::move(first.props);
        } else if (db->seek(SeekType::ByObjectId, match.oid)) {
            props = db->read(&all);
        }
        Record read;  // filled in whole by recordFromProperties
        if (!props || !recordFromProperties(layout, *props, &read)) {
            continue;
        }
        if (id)
            *id = match.id;
        if (record) {
            // Only a caller that takes the record needs its texts plain.
            unscrambleRecord(layout, &read);
            *record = read;
        }
        return true;
    }
    return false;
}

void logPhoneSkipped(const void* record) {
    GetLog()->LogPrintf(u"Phone Adding Failed %ld", static_cast<long>(static_cast<const PHONE*>(record)->id));
}

enum class KeyRule {
    SkipPresentKey,   // a record whose key is present is skipped
    SkipPresentText,  // a record whose text key is present is skipped
    ReplaceOverride,  // the record of the same provider and kind is replaced
    AddAlways,
};

// The array form of the Add operations.
BOOL addRecords(KindHandles& handles, CONN_ELEM kind, void* records, DWORD n, KeyRule rule) {
    const RecordLayout* layout = recordLayout(kind);
    if (!records || !layout) {
        return FALSE;
    }
    PropertyDatabase* db = handles.get(kind, layout->keyPropId, KindHandles::Use::Write);
    if (!db) {
        return FALSE;
    }
    const FieldLayout& key = *findField(*layout, layout->keyPropId);
    // One record that needs no delete is one write: inside a running
    // transaction (an import) it joins that one instead of nesting another.
    std::optional<plat::Transaction> transaction;
    if (n != 1 || rule == KeyRule::ReplaceOverride || !plat::Transaction::isOpenOnThisThread()) {
        transaction.emplace();
    }
    // The keys a bulk load added, when it keeps them (KindHandles.h): only
    // this rule's adds keep them up to date.
    std::unordered_set<DWORD>* added = nullptr;
    if (rule == KeyRule::SkipPresentKey) {
        added = handles.addedKeys(kind);
    } else {
        handles.stopTrackingAddedKeys(kind);
    }
    auto* bytes = static_cast<uint8_t*>(records);
    for (DWORD i = 0; i < n; ++i) {
        void* record = bytes + size_t{i} * layout->size;
        switch (rule) {
        case KeyRule::SkipPresentKey:
            if (added ? added->count(fieldInteger(key, record)) != 0
                      : seekKey(*db, layout->keyPropId, fieldInteger(key, record)).has_value()) {
                if (kind == ELEM_PHONE) {
                    logPhoneSkipped(record);
                }
                continue;
            }
            break;
        case KeyRule::SkipPresentText:
            if (findTextOn(*db, *layout, fieldText(key, record))) {
                continue;
            }
            break;
        case KeyRule::ReplaceOverride: {
            auto* over = static_cast<OVERRIDE*>(record);
            DWORD index = 0;
            if (auto present = seekOverride(*db, over->ispId, over->connKind, &index)) {
                db->deleteRecord(*present);
            }
            break;
        }
        case KeyRule::AddAlways: break;
        }
        if (db->write(0, storedPropertiesOf(*layout, record)) != 0 && added) {
            added->insert(fieldInteger(key, record));
        }
    }
    bool committed = !transaction || transaction->commit();
    if (kind == ELEM_PHONE) {
        GetLog()->LogPrintf(u"Phone Added");
    }
    return committed ? TRUE : FALSE;
}

// The value form: a present record with the same key is deleted first.
BOOL addReplacing(KindHandles& handles, DatabaseNotices& notices, CONN_ELEM kind, const void* record,
                  const char16_t* failureMessage) {
    const RecordLayout* layout = recordLayout(kind);
    PropertyDatabase* db = handles.get(kind, layout->keyPropId, KindHandles::Use::Write);
    if (!db) {
        return FALSE;
    }
    handles.stopTrackingAddedKeys(kind);
    bool stored = false;
    {
        plat::Transaction transaction;
        std::optional<ObjectId> present;
        if (kind == ELEM_OVERRIDE) {
            auto* over = static_cast<const OVERRIDE*>(record);
            DWORD index = 0;
            present = seekOverride(*db, over->ispId, over->connKind, &index);
        } else if (kind != ELEM_DISABLE) {
            present = seekKey(*db, layout->keyPropId, fieldInteger(*findField(*layout, layout->keyPropId), record));
        }
        if (present) {
            db->deleteRecord(*present);
        }
        stored = db->write(0, storedPropertiesOf(*layout, record)) != 0 && transaction.commit();
    }
    if (!stored) {
        // Told once the store is free again: the notices may run other code.
        if (failureMessage) {
            notices.tell(failureMessage);
        }
        return FALSE;
    }
    return TRUE;
}

BOOL deleteRecordAt(KindHandles& handles, CONN_ELEM kind, DWORD i) {
    g_dwLastError = 0;
    PropertyDatabase* db = handles.get(kind, 0, KindHandles::Use::Write);
    if (!db) {
        return FALSE;
    }
    handles.stopTrackingAddedKeys(kind);
    auto oid = db->seek(SeekType::Beginning, i);
    if (!oid) {
        return FALSE;
    }
    if (!db->deleteRecord(*oid)) {
        g_dwLastError = plat::lastError();
        return FALSE;
    }
    return TRUE;
}

void zeroVersionZeroFields(ISP& isp) {
    isp.carried327 = 0;
    isp.carried328 = 0;
}

}  // namespace

CQVRDatabase::CQVRDatabase() : CQVRDatabase(silentNotices()) {}

CQVRDatabase::CQVRDatabase(DatabaseNotices& notices) : m_notices(&notices), m_handles(std::make_unique<KindHandles>()) {
    for (auto& index : m_currentIndex) {
        index = -1;
    }
}

CQVRDatabase::~CQVRDatabase() = default;

CQVRDatabase::CQVRDatabase(const CQVRDatabase& other)
    : m_notices(other.m_notices), m_handles(std::make_unique<KindHandles>()) {
    std::copy(std::begin(other.m_currentIndex), std::end(other.m_currentIndex), std::begin(m_currentIndex));
}

CQVRDatabase& CQVRDatabase::operator=(const CQVRDatabase& other) {
    if (this != &other) {
        m_notices = other.m_notices;
        m_handles = std::make_unique<KindHandles>();
        std::copy(std::begin(other.m_currentIndex), std::end(other.m_currentIndex), std::begin(m_currentIndex));
    }
    return *this;
}

// ---- databases as a whole ----

BOOL CQVRDatabase::IsDatabaseExisting(CONN_ELEM kind) {
    auto exists = [](CONN_ELEM k) {
        const RecordLayout* layout = recordLayout(k);
        return layout && PropertyDatabase::exists(layout->databaseName);
    };
    if (kind == ELEM_ALL) {
        return std::all_of(kExistenceSet.begin(), kExistenceSet.end(), exists) ? TRUE : FALSE;
    }
    return exists(kind) ? TRUE : FALSE;
}

BOOL CQVRDatabase::CreateDB(CONN_ELEM kind, DWORD version) {
    LogScope scope(u"CQVRDatabase::CreateDB");
    std::vector<CONN_ELEM> kinds;
    if (kind == ELEM_ALL) {
        kinds.assign(kCreationOrder.begin(), kCreationOrder.end());
    } else if (recordLayout(kind)) {
        kinds.push_back(kind);
    } else {
        return FALSE;
    }
    bool failed = false;
    for (CONN_ELEM k : kinds) {
        betweenDatabases(*m_notices);
        const RecordLayout& layout = *recordLayout(k);
        if (PropertyDatabase::create(layout.databaseName, version, storedSortOrdersOf(layout)) == 0) {
            DWORD code = plat::lastError();
            g_dwLastError = code;
            if (code != plat::kErrDupName) {
                GetLog()->LogPrintf(u"cannot create %s: %lu", layout.databaseName, static_cast<unsigned long>(code));
                failed = true;
            }
        }
    }
    return failed ? FALSE : TRUE;
}

DWORD CQVRDatabase::GetVersion(CONN_ELEM kind) { return m_handles->get(kind) ? m_handles->version(kind) : kNoVersion; }

BOOL CQVRDatabase::SetVersion(DWORD version, CONN_ELEM kind) {
    std::vector<CONN_ELEM> kinds;
    if (kind == ELEM_ALL) {
        kinds.assign(kCreationOrder.begin(), kCreationOrder.end());
    } else if (recordLayout(kind)) {
        kinds.push_back(kind);
    } else {
        return FALSE;
    }
    for (CONN_ELEM k : kinds) {
        PropertyDatabase* db = m_handles->get(k);
        if (!db || !db->setType(version)) {
            GetLog()->LogPrintf(u"cannot set version of %s: %lu", recordLayout(k)->databaseName,
                                static_cast<unsigned long>(plat::lastError()));
        }
    }
    return TRUE;
}

WORD CQVRDatabase::GetRecordCount(CONN_ELEM kind) {
    std::optional<DWORD> count = GetFullRecordCount(kind);
    if (!count) {
        return kCountUnavailable;
    }
    // A count that does not fit must not read as "cannot be opened".
    return static_cast<WORD>(*count < kCountUnavailable ? *count : kCountUnavailable - 1);
}

std::optional<DWORD> CQVRDatabase::GetFullRecordCount(CONN_ELEM kind) {
    const RecordLayout* layout = recordLayout(kind);
    if (!layout) {
        return 0;
    }
    // Counted without opening a handle: one read of the store.
    m_handles->rollForward();
    return PropertyDatabase::recordCount(layout->databaseName);
}

BOOL CQVRDatabase::Reset() {
    LogScope scope(u"CQVRDatabase::Reset");
    for (CONN_ELEM kind : kResetOrder) {
        betweenDatabases(*m_notices);
        if (!deleteDatabase(*m_handles, kind)) {
            GetLog()->LogPrintf(u"cannot delete %s: %lu", recordLayout(kind)->databaseName,
                                static_cast<unsigned long>(plat::lastError()));
        }
    }
    Initialize();
    return TRUE;
}

BOOL CQVRDatabase::DeleteEMailDB() { return deleteDatabase(*m_handles, ELEM_EMAIL) ? TRUE : FALSE; }
BOOL CQVRDatabase::DeleteAppDB() { return deleteDatabase(*m_handles, ELEM_APP) ? TRUE : FALSE; }
BOOL CQVRDatabase::DeleteAccessDB() { return deleteDatabase(*m_handles, ELEM_ACCESS) ? TRUE : FALSE; }
BOOL CQVRDatabase::DeleteDisableDB() { return deleteDatabase(*m_handles, ELEM_DISABLE) ? TRUE : FALSE; }
BOOL CQVRDatabase::DeleteOverrideDatabase() { return deleteDatabase(*m_handles, ELEM_OVERRIDE) ? TRUE : FALSE; }

BOOL CQVRDatabase::DeleteAllDBs() {
    BOOL result = TRUE;
    for (DWORD k = 0; k < kConnElemCount; ++k) {
        auto kind = static_cast<CONN_ELEM>(k);
        if (IsDatabaseExisting(kind) && !deleteDatabase(*m_handles, kind)) {
            result = FALSE;
        }
    }
    return result;
}

void CQVRDatabase::Initialize() {
    m_currentIndex[ELEM_PHONE] = -1;
    m_currentIndex[ELEM_COUNTRY] = -1;
    m_currentIndex[ELEM_ISP] = -1;
    m_currentIndex[ELEM_CONN_TYPE] = -1;
}

LONG CQVRDatabase::GetCurrentIndex(CONN_ELEM kind) { return kind < kConnElemCount ? m_currentIndex[kind] : -1; }

// ---- reading ----

BOOL CQVRDatabase::GetPhone(PHONE* r, LONG i, int u) { return getRecord(*m_handles, ELEM_PHONE, r, i, u); }
BOOL CQVRDatabase::GetCountry(COUNTRY* r, LONG i, int u) { return getRecord(*m_handles, ELEM_COUNTRY, r, i, u); }
BOOL CQVRDatabase::GetISP(ISP* r, LONG i, int u) { return getRecord(*m_handles, ELEM_ISP, r, i, u); }
BOOL CQVRDatabase::GetConnType(CONN_TYPE* r, LONG i, int u) { return getRecord(*m_handles, ELEM_CONN_TYPE, r, i, u); }
BOOL CQVRDatabase::GetEMail(EMAIL* r, LONG i, int u) { return getRecord(*m_handles, ELEM_EMAIL, r, i, u); }
BOOL CQVRDatabase::GetProtocol(PROTOCOL* r, LONG i, int u) { return getRecord(*m_handles, ELEM_PROTOCOL, r, i, u); }
BOOL CQVRDatabase::GetRoaming(ROAMING* r, LONG i, int u) { return getRecord(*m_handles, ELEM_ROAMING, r, i, u); }
BOOL CQVRDatabase::GetOverride(OVERRIDE* r, LONG i, int u) { return getRecord(*m_handles, ELEM_OVERRIDE, r, i, u); }
BOOL CQVRDatabase::GetProxyServer(PROXY_SERVER* r, LONG i, int u) {
    return getRecord(*m_handles, ELEM_PROXY_SERVER, r, i, u);
}
BOOL CQVRDatabase::GetApp(APP* r, LONG i, int u) { return getRecord(*m_handles, ELEM_APP, r, i, u); }
BOOL CQVRDatabase::GetAccess(ACCESS* r, LONG i, int u) { return getRecord(*m_handles, ELEM_ACCESS, r, i, u); }
BOOL CQVRDatabase::GetDisable(DISABLE* r, LONG i, int u) { return getRecord(*m_handles, ELEM_DISABLE, r, i, u); }

// ---- adding ----

BOOL CQVRDatabase::AddPhone(PHONE* r, DWORD n) {
    return addRecords(*m_handles, ELEM_PHONE, r, n, KeyRule::SkipPresentKey);
}
BOOL CQVRDatabase::AddCountry(COUNTRY* r, DWORD n) {
    return addRecords(*m_handles, ELEM_COUNTRY, r, n, KeyRule::SkipPresentKey);
}
BOOL CQVRDatabase::AddConnType(CONN_TYPE* r, DWORD n) {
    return addRecords(*m_handles, ELEM_CONN_TYPE, r, n, KeyRule::SkipPresentKey);
}
BOOL CQVRDatabase::AddEMail(EMAIL* r, DWORD n) {
    return addRecords(*m_handles, ELEM_EMAIL, r, n, KeyRule::SkipPresentText);
}
BOOL CQVRDatabase::AddProtocol(PROTOCOL* r, DWORD n) {
    return addRecords(*m_handles, ELEM_PROTOCOL, r, n, KeyRule::SkipPresentKey);
}
BOOL CQVRDatabase::AddRoaming(ROAMING* r, DWORD n) {
    return addRecords(*m_handles, ELEM_ROAMING, r, n, KeyRule::SkipPresentKey);
}
BOOL CQVRDatabase::AddOverride(OVERRIDE* r, DWORD n) {
    return addRecords(*m_handles, ELEM_OVERRIDE, r, n, KeyRule::ReplaceOverride);
}
BOOL CQVRDatabase::AddProxyServer(PROXY_SERVER* r, DWORD n) {
    return addRecords(*m_handles, ELEM_PROXY_SERVER, r, n, KeyRule::SkipPresentKey);
}
BOOL CQVRDatabase::AddApp(APP* r, DWORD n) { return addRecords(*m_handles, ELEM_APP, r, n, KeyRule::SkipPresentKey); }
BOOL CQVRDatabase::AddAccess(ACCESS* r, DWORD n) {
    return addRecords(*m_handles, ELEM_ACCESS, r, n, KeyRule::SkipPresentKey);
}
BOOL CQVRDatabase::AddDisable(DISABLE* r, DWORD n) {
    return addRecords(*m_handles, ELEM_DISABLE, r, n, KeyRule::AddAlways);
}

BOOL CQVRDatabase::AddISP(ISP* records, DWORD n) {
    if (!records) {
        return FALSE;
    }
    // The handle addRecords uses: opening it reads the version once.
    const uint16_t keyPropId = recordLayout(ELEM_ISP)->keyPropId;
    DWORD version = m_handles->get(ELEM_ISP, keyPropId) ? m_handles->version(ELEM_ISP, keyPropId) : kNoVersion;
    if (version == 0 || version == kNoVersion) {
        for (DWORD i = 0; i < n; ++i) {
            zeroVersionZeroFields(records[i]);
        }
    }
    return addRecords(*m_handles, ELEM_ISP, records, n, KeyRule::SkipPresentKey);
}

BOOL CQVRDatabase::AddISP(ISP record) {
    DWORD version = GetVersion(ELEM_ISP);
    if (version == 0 || version == kNoVersion) {
        zeroVersionZeroFields(record);
    }
    return addReplacing(*m_handles, *m_notices, ELEM_ISP, &record, nullptr);
}

BOOL CQVRDatabase::AddOverride(OVERRIDE record) {
    return addReplacing(*m_handles, *m_notices, ELEM_OVERRIDE, &record, nullptr);
}

BOOL CQVRDatabase::AddApp(APP record) {
    return addReplacing(*m_handles, *m_notices, ELEM_APP, &record,
                        u"Failed to add record while adding to APP-Database");
}

BOOL CQVRDatabase::AddAccess(ACCESS record) {
    return addReplacing(*m_handles, *m_notices, ELEM_ACCESS, &record,
                        u"Failed to add record while adding to ACCESS-Database");
}

BOOL CQVRDatabase::AddDisable(DISABLE record) {
    return addReplacing(*m_handles, *m_notices, ELEM_DISABLE, &record,
                        u"Failed to add record while adding to DISABLE-Database");
}

// ---- deleting ----

BOOL CQVRDatabase::DeleteISP(DWORD i) { return deleteRecordAt(*m_handles, ELEM_ISP, i); }
BOOL CQVRDatabase::DeleteOverride(DWORD i) { return deleteRecordAt(*m_handles, ELEM_OVERRIDE, i); }
BOOL CQVRDatabase::DeleteApp(DWORD i) { return deleteRecordAt(*m_handles, ELEM_APP, i); }
BOOL CQVRDatabase::DeleteAccess(DWORD i) { return deleteRecordAt(*m_handles, ELEM_ACCESS, i); }
BOOL CQVRDatabase::DeleteDisable(DWORD i) { return deleteRecordAt(*m_handles, ELEM_DISABLE, i); }

// ---- finding ----

DWORD CQVRDatabase::Find(DWORD value, CONN_ELEM kind) {
    g_dwLastError = 0;
    // One snapshot for every read of the look-up, kept for the next one.
    m_handles->rollForward();
    plat::ReadSnapshot snapshot(0, plat::ReadSnapshot::Keep::ForNextLookUp);
    const RecordLayout* layout = recordLayout(kind);
    if (!layout || kind == ELEM_EMAIL) {
        return static_cast<DWORD>(kNotApplicable);
    }
    PropertyDatabase* db = m_handles->get(kind, layout->keyPropId);
    if (!db) {
        return static_cast<DWORD>(kNoRecord);
    }
    DWORD index = 0;
    if (!seekKey(*db, layout->keyPropId, value, &index)) {
        return static_cast<DWORD>(kNoRecord);
    }
    return index;
}

LONG CQVRDatabase::FindString(std::u16string_view text, CONN_ELEM kind) {
    g_dwLastError = 0;
    // One snapshot for every read of the look-up, kept for the next one.
    m_handles->rollForward();
    plat::ReadSnapshot snapshot(0, plat::ReadSnapshot::Keep::ForNextLookUp);
    const RecordLayout* layout = recordLayout(kind);
    if (!layout || layout->textKeyPropId == 0) {
        return kNotApplicable;
    }
    auto index = findText(*m_handles, *layout, text);
    return index ? static_cast<LONG>(*index) : kNoRecord;
}

LONG CQVRDatabase::FindOverride(DWORD ispId, DWORD connKind) {
    g_dwLastError = 0;
    // One snapshot for every read of the look-up, kept for the next one.
    m_handles->rollForward();
    plat::ReadSnapshot snapshot(0, plat::ReadSnapshot::Keep::ForNextLookUp);
    PropertyDatabase* db = m_handles->get(ELEM_OVERRIDE, 801);
    if (!db) {
        return kNoRecord;
    }
    DWORD index = 0;
    if (!seekOverride(*db, ispId, connKind, &index)) {
        return kNoRecord;
    }
    return static_cast<LONG>(index);
}

BOOL CQVRDatabase::findISPWithIMSI(std::u16string_view imsi, DWORD* id, ISP* isp) {
    g_dwLastError = 0;
    // One snapshot for every read of the look-up, kept for the next one.
    m_handles->rollForward();
    plat::ReadSnapshot snapshot(0, plat::ReadSnapshot::Keep::ForNextLookUp);
    return findFirstWithCode(*m_handles, ELEM_ISP, 313, imsi.substr(0, kImsiIspDigits), id, isp) ? TRUE : FALSE;
}

BOOL CQVRDatabase::findCountryWithIMSI(std::u16string_view imsi, DWORD* id, COUNTRY* country) {
    g_dwLastError = 0;
    // One snapshot for every read of the look-up, kept for the next one.
    m_handles->rollForward();
    plat::ReadSnapshot snapshot(0, plat::ReadSnapshot::Keep::ForNextLookUp);
    return findFirstWithCode(*m_handles, ELEM_COUNTRY, 205, imsi.substr(0, kImsiCountryDigits), id, country) ? TRUE
                                                                                                             : FALSE;
}

void CQVRDatabase::findISPWithIMSI(std::u16string_view imsi, std::vector<WORD>& ids) {
    g_dwLastError = 0;
    // One snapshot for every read of the look-up, kept for the next one.
    m_handles->rollForward();
    plat::ReadSnapshot snapshot(0, plat::ReadSnapshot::Keep::ForNextLookUp);
    std::u16string wanted(imsi.substr(0, kImsiIspDigits));
    PropertyDatabase* db = nullptr;
    if (auto matches = recordsWithCode(*m_handles, ELEM_ISP, wanted, &db)) {
        for (const CodeMatch& match : *matches) {
            ids.push_back(static_cast<WORD>(match.id & 0xFFFF));
        }
        return;
    }
    walkMatchField(*m_handles, ELEM_ISP, 311, 313, [&](PropertyDatabase&, DWORD key, const std::u16string& mccMnc) {
        if (mccMnc == wanted) {
            ids.push_back(static_cast<WORD>(key & 0xFFFF));
        }
        return true;
    });
}
