/*
 * Keeps a tree of keys and their typed values in two SQLite tables, reg_keys and reg_values, and
 * finds both by a case-folded copy of the name. A path is split into names and walked row by row
 * from a negative root id, and the id reached is what a RegistryKey holds for its later calls.
 * Methods take their own database session and turn SQLite results into registry codes. Because a
 * key holds only an id, its row can vanish between calls, so value reads, value deletions and
 * enumerations that find no row ask whether the key still exists.
 */
#include "platform/registry/RegistryKey.h"

#include <sqlite3.h>

#include <cstring>

#include "platform/Error.h"
#include "platform/bytes/ByteOrder.h"
#include "platform/registry/RegistryDatabase.h"
#include "platform/sqlite/Statement.h"
#include "platform/text/WideText.h"

namespace plat {

namespace {

// Counted in UTF-16 units for each single name, not for the whole path: 255 units pass, 256 are
// refused.
constexpr size_t kMaxKeyNameLength = 255;

// Roots are not looked up in reg_keys. Their negative ids stand as the parent of top-level keys
// and as the key of values set on the root itself. keyExists goes by the sign alone, so a stored
// key must not get a negative id.
int64_t rootIdOf(Hive hive) { return hive == Hive::LocalMachine ? -1 : -2; }

// The form held in the fold columns. Writes and lookups must fold alike, or a stored name would no
// longer be found.
std::string folded(std::u16string_view name) { return wideToUtf8(wideToLower(name)); }

// Splits "SOFTWARE\Velmora\Connection" into its key names; empty names (a
// leading, trailing or doubled backslash) are skipped.
std::vector<std::u16string_view> splitKeyPath(std::u16string_view path) {
    // The views point into the caller's text, which has to outlive them.
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    // For "A\B" (size 3) the first round takes 0 to 1 and the second 2 to 3; start is then 4 and
    // the loop ends. A trailing backslash leaves start equal to the size, which gives an empty
    // name that is dropped.
    while (start <= path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Rebuilds a path with single backslashes. Testing out for emptiness finds the first name because
// splitKeyPath yields no empty ones.
std::u16string joinKeyPath(const std::vector<std::u16string_view>& parts) {
    std::u16string out;
    for (auto p : parts) {
        if (!out.empty())
            out += u'\\';
        out += p;
    }
    return out;
}

bool validKeyNames(const std::vector<std::u16string_view>& parts) {
    for (auto p : parts) {
        if (p.size() > kMaxKeyNameLength)
            return false;
    }
    return true;
}

void setError(LONG* error, LONG value) {
    if (error)
        *error = value;
}

// The child key's id; 0 when there is none; -1 on a database error (in *rc).
int64_t findChild(RegistryDatabase::Session& s, int64_t parent, std::u16string_view name, int* rc) {
    // The -1 returned for an error is also the id of the LocalMachine root, so a caller has to
    // look at *rc before it uses the id.
    Statement q = s.prepare("SELECT id FROM reg_keys WHERE parent = ? AND fold = ?");
    q.bind(1, parent).bind(2, folded(name));
    *rc = q.step();
    if (*rc == SQLITE_ROW) {
        *rc = SQLITE_OK;
        return q.integer(0);
    }
    if (*rc == SQLITE_DONE) {
        *rc = SQLITE_OK;
        return 0;
    }
    return -1;
}

bool keyExists(RegistryDatabase::Session& s, int64_t id) {
    if (id < 0)
        return true;  // a hive root
    Statement q = s.prepare("SELECT 1 FROM reg_keys WHERE id = ?");
    q.bind(1, id);
    return q.step() == SQLITE_ROW;
}

// The result for a row that was not found: the key itself may have been deleted.
LONG missingResult(RegistryDatabase::Session& s, int64_t key, LONG whenKeyExists) {
    return keyExists(s, key) ? whenKeyExists : static_cast<LONG>(kErrKeyDeleted);
}

}  // namespace

std::u16string textOfStoredString(const std::vector<uint8_t>& data) {
    std::u16string text(data.size() / 2, u'\0');
    if (!text.empty()) {
        std::memcpy(text.data(), data.data(), text.size() * 2);
    }
    // Without a NUL the whole text is kept, so a value stored without its terminator still reads
    // in full.
    size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos) {
        text.resize(nul);
    }
    return text;
}

// Walks down from the hive root, each id found being the parent for the next lookup. A path with
// no names skips the loop and gives a key on the root itself. The path kept in the key loses
// surplus backslashes but keeps the caller's letter case.
std::optional<RegistryKey> RegistryKey::open(Hive hive, std::u16string_view path, LONG* error) {
    auto parts = splitKeyPath(path);
    if (!validKeyNames(parts)) {
        setError(error, kErrInvalidParameter);
        return std::nullopt;
    }
    auto s = RegistryDatabase::session();
    if (!s.db()) {
        setError(error, s.error());
        return std::nullopt;
    }
    int64_t id = rootIdOf(hive);
    for (auto part : parts) {
        int rc = SQLITE_OK;
        id = findChild(s, id, part, &rc);
        if (rc != SQLITE_OK) {
            setError(error, RegistryDatabase::errorFor(rc));
            return std::nullopt;
        }
        if (id == 0) {
            setError(error, kErrFileNotFound);
            return std::nullopt;
        }
    }
    setError(error, kErrSuccess);
    return RegistryKey(hive, id, joinKeyPath(parts));
}

std::optional<RegistryKey> RegistryKey::create(Hive hive, std::u16string_view path, bool* created, LONG* error) {
    if (created)
        *created = false;
    auto parts = splitKeyPath(path);
    if (!validKeyNames(parts)) {
        setError(error, kErrInvalidParameter);
        return std::nullopt;
    }
    auto s = RegistryDatabase::session();
    if (!s.db()) {
        setError(error, s.error());
        return std::nullopt;
    }
    // One transaction spans the whole walk, so a failure at a deeper level also takes back the
    // parents inserted before it.
    LONG result = s.begin();
    if (result != kErrSuccess) {
        setError(error, result);
        return std::nullopt;
    }
    int64_t id = rootIdOf(hive);
    bool madeLast = false;
    for (auto part : parts) {
        int rc = SQLITE_OK;
        int64_t child = findChild(s, id, part, &rc);
        // Reset for each name so that *created speaks of the last key alone. With only "A"
        // present, "A\B\C" inserts two keys and reports the result for C; a path without names
        // leaves it false.
        madeLast = false;
        if (rc == SQLITE_OK && child == 0) {
            // name keeps the creator's spelling for enumeration, while fold is what later lookups
            // match.
            Statement ins = s.prepare("INSERT INTO reg_keys(parent, name, fold) VALUES(?, ?, ?)");
            ins.bind(1, id).bind(2, wideToUtf8(part)).bind(3, folded(part));
            rc = ins.step();
            if (rc == SQLITE_DONE) {
                rc = SQLITE_OK;
                child = s.lastInsertId();
                madeLast = true;
            }
        }
        if (rc != SQLITE_OK) {
            s.rollback();
            setError(error, RegistryDatabase::errorFor(rc));
            return std::nullopt;
        }
        id = child;
    }
    result = s.commit();
    if (result != kErrSuccess) {
        setError(error, result);
        return std::nullopt;
    }
    if (created)
        *created = madeLast;
    setError(error, kErrSuccess);
    return RegistryKey(hive, id, joinKeyPath(parts));
}

LONG RegistryKey::deleteKey(Hive hive, std::u16string_view path) {
    auto parts = splitKeyPath(path);
    if (parts.empty()) {
        return kErrAccessDenied;  // a hive itself cannot be deleted
    }
    LONG error = kErrSuccess;
    auto key = open(hive, path, &error);
    if (!key) {
        return error;
    }
    auto s = RegistryDatabase::session();
    if (!s.db()) {
        return s.error();
    }
    LONG result = s.begin();
    if (result != kErrSuccess) {
        return result;
    }
    // ?1 seeds the subtree with the key itself, and the recursion adds the children of the ids
    // found so far until there are no more.
    static constexpr const char* kSubtree =
        "WITH RECURSIVE subtree(id) AS (SELECT ?1 UNION ALL"
        " SELECT k.id FROM reg_keys k JOIN subtree ON k.parent = subtree.id) ";
    std::string deleteValues = std::string(kSubtree) + "DELETE FROM reg_values WHERE key IN (SELECT id FROM subtree)";
    std::string deleteKeys = std::string(kSubtree) + "DELETE FROM reg_keys WHERE id IN (SELECT id FROM subtree)";
    // Values go first. The subtree is read from reg_keys, so with the key rows gone it would hold
    // only the top id, and the values of the keys below would stay behind.
    for (const std::string& sql : {deleteValues, deleteKeys}) {
        Statement del(s.db(), sql.c_str());
        del.bind(1, key->id_);
        int rc = del.step();
        if (rc != SQLITE_DONE) {
            s.rollback();
            return RegistryDatabase::errorFor(rc);
        }
    }
    return s.commit();
}

LONG RegistryKey::query(std::u16string_view name, RegValue* value, std::optional<size_t> maxBytes) const {
    auto s = RegistryDatabase::session();
    if (!s.db()) {
        return s.error();
    }
    Statement q = s.prepare("SELECT type, data FROM reg_values WHERE key = ? AND fold = ?");
    q.bind(1, id_).bind(2, folded(name));
    int rc = q.step();
    if (rc == SQLITE_DONE) {
        return missingResult(s, id_, kErrFileNotFound);
    }
    if (rc != SQLITE_ROW) {
        return RegistryDatabase::errorFor(rc);
    }
    auto type = static_cast<DWORD>(q.integer(0));
    std::vector<uint8_t> data = q.blob(1);
    LONG result = kErrSuccess;
    // A 10-byte value read with maxBytes 4 gives kErrMoreData and ten zero bytes: the size is
    // real, the contents are not.
    if (maxBytes && data.size() > *maxBytes) {
        // Too long for the caller: report the type and the size it needs.
        data.assign(data.size(), 0);
        result = kErrMoreData;
    }
    if (value) {
        value->type = type;
        value->data = std::move(data);
    }
    return result;
}

LONG RegistryKey::set(std::u16string_view name, DWORD type, const void* data, size_t size) {
    // A null pointer is let through only together with size 0.
    if (size > 0 && !data) {
        return kErrInvalidParameter;
    }
    auto s = RegistryDatabase::session();
    if (!s.db()) {
        return s.error();
    }
    LONG result = s.begin();
    if (result != kErrSuccess) {
        return result;
    }
    // Checked inside the same transaction as the write, so that no value is stored under a key
    // that is already gone.
    if (!keyExists(s, id_)) {
        s.rollback();
        return kErrKeyDeleted;
    }
    // An existing value keeps its place in the enumeration and its spelling.
    Statement upd = s.prepare("UPDATE reg_values SET type = ?, data = ? WHERE key = ? AND fold = ?");
    upd.bind(1, static_cast<int64_t>(type)).bindBlob(2, data, size).bind(3, id_).bind(4, folded(name));
    int rc = upd.step();
    // No changed row means the key has no value of this name yet, so one is inserted with the
    // spelling given here.
    if (rc == SQLITE_DONE && s.changes() == 0) {
        Statement ins = s.prepare("INSERT INTO reg_values(key, name, fold, type, data) VALUES(?, ?, ?, ?, ?)");
        ins.bind(1, id_).bind(2, wideToUtf8(name)).bind(3, folded(name)).bind(4, static_cast<int64_t>(type));
        ins.bindBlob(5, data, size);
        rc = ins.step();
    }
    if (rc != SQLITE_DONE) {
        s.rollback();
        return RegistryDatabase::errorFor(rc);
    }
    return s.commit();
}

LONG RegistryKey::deleteValue(std::u16string_view name) {
    auto s = RegistryDatabase::session();
    if (!s.db()) {
        return s.error();
    }
    Statement del = s.prepare("DELETE FROM reg_values WHERE key = ? AND fold = ?");
    del.bind(1, id_).bind(2, folded(name));
    int rc = del.step();
    if (rc != SQLITE_DONE) {
        return RegistryDatabase::errorFor(rc);
    }
    // When no row was hit, the result tells a missing value from a deleted key.
    return s.changes() > 0 ? static_cast<LONG>(kErrSuccess) : missingResult(s, id_, kErrFileNotFound);
}

std::optional<DWORD> RegistryKey::getDword(std::u16string_view name) const {
    RegValue v;
    // The limit of 4 turns longer data into kErrMoreData and the size test refuses shorter data,
    // so readLE32 is handed exactly four bytes.
    if (query(name, &v, sizeof(DWORD)) != kErrSuccess || v.type != kRegDword || v.data.size() != sizeof(DWORD)) {
        return std::nullopt;
    }
    return static_cast<DWORD>(bytes::readLE32(v.data.data()));
}

// A multi-string gives its first item only. The limit counts stored bytes: "abc" written by
// setString takes 8, so a maxBytes of 6 gives nullopt.
std::optional<std::u16string> RegistryKey::getString(std::u16string_view name, size_t maxBytes) const {
    RegValue v;
    if (query(name, &v, maxBytes) != kErrSuccess ||
        (v.type != kRegSz && v.type != kRegExpandSz && v.type != kRegMultiSz)) {
        return std::nullopt;
    }
    return textOfStoredString(v.data);
}

LONG RegistryKey::setDword(std::u16string_view name, DWORD value) {
    // Lowest byte first, the order getDword reads: 0x12345678 is stored as 78 56 34 12.
    uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return set(name, kRegDword, bytes, sizeof bytes);
}

LONG RegistryKey::setString(std::u16string_view name, std::u16string_view text) {
    // "AB" is stored as 6 bytes and an empty text as 2. A NUL inside the text is stored too, but
    // getString stops at it.
    std::u16string withNul(text);
    withNul.push_back(u'\0');
    return set(name, kRegSz, withNul.data(), withNul.size() * sizeof(char16_t));
}

LONG RegistryKey::setMultiString(std::u16string_view name, const std::vector<std::u16string>& items) {
    std::u16string joined;
    for (const auto& item : items) {
        // An empty item would read back as the end of the list.
        if (item.empty() || item.find(u'\0') != std::u16string::npos) {
            return kErrInvalidParameter;
        }
        joined += item;
        joined.push_back(u'\0');
    }
    // This last NUL closes the list: "a" and "bc" become a, NUL, b, c, NUL, NUL, which is 12
    // bytes. An empty list is a single NUL.
    joined.push_back(u'\0');
    return set(name, kRegMultiSz, joined.data(), joined.size() * sizeof(char16_t));
}

namespace {

// Runs an enumeration query (key id, index) and hands its row to `read`.
template <typename ReadRow>
LONG enumerateRow(const char* sql, int64_t key, DWORD index, ReadRow read) {
    auto s = RegistryDatabase::session();
    if (!s.db()) {
        return s.error();
    }
    Statement q = s.prepare(sql);
    // The index is an offset among the rows present now. Once row 0 is deleted the old row 1
    // becomes row 0, so a caller that deletes while enumerating has to allow for the shift.
    q.bind(1, key).bind(2, static_cast<int64_t>(index));
    int rc = q.step();
    if (rc == SQLITE_DONE) {
        return missingResult(s, key, kErrNoMoreItems);
    }
    if (rc != SQLITE_ROW) {
        return RegistryDatabase::errorFor(rc);
    }
    // Runs while the statement still stands on its row, so read has to copy what it wants to keep.
    read(q);
    return kErrSuccess;
}

}  // namespace

LONG RegistryKey::enumSubkey(DWORD index, std::u16string* name) const {
    return enumerateRow("SELECT name FROM reg_keys WHERE parent = ? ORDER BY id LIMIT 1 OFFSET ?", id_, index,
                        [&](const Statement& q) {
                            if (name)
                                *name = utf8ToWide(q.utf8Text(0));
                        });
}

LONG RegistryKey::enumValue(DWORD index, std::u16string* name, RegValue* value) const {
    return enumerateRow("SELECT name, type, data FROM reg_values WHERE key = ? ORDER BY id LIMIT 1 OFFSET ?", id_,
                        index, [&](const Statement& q) {
                            if (name)
                                *name = utf8ToWide(q.utf8Text(0));
                            if (value) {
                                value->type = static_cast<DWORD>(q.integer(1));
                                value->data = q.blob(2);
                            }
                        });
}

namespace {

// An error also gives 0, as does a deleted key, so 0 alone does not prove that the key is there
// and empty.
DWORD countRows(const char* sql, int64_t id) {
    auto s = RegistryDatabase::session();
    if (!s.db()) {
        return 0;
    }
    Statement q = s.prepare(sql);
    q.bind(1, id);
    return q.step() == SQLITE_ROW ? static_cast<DWORD>(q.integer(0)) : 0;
}

}  // namespace

// Counts direct children, not the whole subtree.
DWORD RegistryKey::subkeyCount() const { return countRows("SELECT COUNT(*) FROM reg_keys WHERE parent = ?", id_); }

DWORD RegistryKey::valueCount() const { return countRows("SELECT COUNT(*) FROM reg_values WHERE key = ?", id_); }

}  // namespace plat
