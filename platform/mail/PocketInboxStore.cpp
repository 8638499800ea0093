#include "platform/mail/PocketInboxStore.h"

#include <sqlite3.h>

#include <filesystem>
#include <vector>

#include "platform/Error.h"
#include "platform/bytes/ByteOrder.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/registry/RegistryDatabase.h"
#include "platform/sqlite/Statement.h"

namespace plat::mail {

namespace {

constexpr int kBusyTimeoutMs = 10000;

bool fail(DWORD code) {
    setLastError(code);
    return false;
}

bool failSqlite(int rc) { return fail(static_cast<DWORD>(RegistryDatabase::errorFor(rc))); }

bool inRange(FolderId id) { return id >= kFirstFolderId && id != kRootFolder; }

// Folder names are kept as their exact UTF-16 code units.
Statement& bindName(Statement& statement, int index, std::u16string_view name) {
    return statement.bindBlob(index, name.data(), name.size() * sizeof(char16_t));
}

std::u16string nameOf(const std::vector<uint8_t>& bytes) {
    std::u16string name(bytes.size() / sizeof(char16_t), u'\0');
    for (size_t i = 0; i < name.size(); ++i)
        name[i] = static_cast<char16_t>(plat::bytes::readLE16(bytes.data() + 2 * i));
    return name;
}

// Runs `work` inside BEGIN IMMEDIATE ... COMMIT; work returns false (with the
// last error set) to roll back.
template <typename Work>
bool inTransaction(sqlite::Database& db, Work work) {
    if (int rc = db.exec("BEGIN IMMEDIATE"); rc != SQLITE_OK)
        return failSqlite(rc);
    if (!work()) {
        db.exec("ROLLBACK");
        return false;
    }
    if (int rc = db.exec("COMMIT"); rc != SQLITE_OK) {
        db.exec("ROLLBACK");
        return failSqlite(rc);
    }
    return true;
}

}  // namespace

std::unique_ptr<PocketInboxStore> PocketInboxStore::open(bool allowCreate) {
    const std::filesystem::path file = DeviceRoot::systemDir() / "pmailstore.db";
    std::error_code ec;
    if (!allowCreate && !std::filesystem::exists(file, ec)) {
        setLastError(kErrFileNotFound);
        return nullptr;
    }
    sqlite::Database db;
    sqlite::OpenOptions options;
    options.create = allowCreate;
    options.threading = sqlite::Threading::Serialized;
    options.busyTimeoutMs = kBusyTimeoutMs;
    int rc = db.open(file, options);
    if (rc == SQLITE_OK) {
        rc = db.exec(
            "CREATE TABLE IF NOT EXISTS folders("
            " id INTEGER PRIMARY KEY,"
            " parent INTEGER NOT NULL,"
            " name BLOB NOT NULL,"
            " UNIQUE(parent, name));"
            "CREATE TABLE IF NOT EXISTS folder_properties("
            " id INTEGER PRIMARY KEY,"
            " kind INTEGER NOT NULL,"
            " account BLOB NOT NULL,"
            " flags INTEGER NOT NULL);");
    }
    if (rc != SQLITE_OK) {
        failSqlite(rc);
        return nullptr;
    }
    return std::unique_ptr<PocketInboxStore>(new PocketInboxStore(std::move(db)));
}

PocketInboxStore::~PocketInboxStore() = default;

bool PocketInboxStore::exists(FolderId id, bool* found) {
    Statement query(db_.handle(), "SELECT 1 FROM folders WHERE id = ?1");
    query.bind(1, int64_t{id});
    const int rc = query.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return failSqlite(rc);
    *found = rc == SQLITE_ROW;
    return true;
}

bool PocketInboxStore::folderName(FolderId id, std::u16string* name) {
    Statement query(db_.handle(), "SELECT name FROM folders WHERE id = ?1");
    query.bind(1, int64_t{id});
    const int rc = query.step();
    if (rc == SQLITE_DONE)
        return fail(kErrFileNotFound);
    if (rc != SQLITE_ROW)
        return failSqlite(rc);
    *name = nameOf(query.blob(0));
    return true;
}

bool PocketInboxStore::findFolder(FolderId parent, std::u16string_view name, FolderId* id) {
    Statement query(db_.handle(), "SELECT id FROM folders WHERE parent = ?1 AND name = ?2");
    query.bind(1, int64_t{parent});
    bindName(query, 2, name);
    const int rc = query.step();
    if (rc == SQLITE_DONE)
        return fail(kErrFileNotFound);
    if (rc != SQLITE_ROW)
        return failSqlite(rc);
    *id = static_cast<FolderId>(query.integer(0));
    return true;
}

bool PocketInboxStore::putFolder(FolderId id, FolderId parent, std::optional<std::u16string_view> name) {
    if (!inRange(id))
        return fail(kErrInvalidParameter);
    return inTransaction(db_, [&] {
        bool found = false;
        if (!exists(id, &found))
            return false;
        if (!name) {
            if (!found)
                return fail(kErrFileNotFound);
            static constexpr const char* kSubtree =
                "WITH RECURSIVE subtree(id) AS (SELECT ?1 UNION SELECT f.id FROM folders f JOIN subtree s ON "
                "f.parent = s.id) ";
            for (const char* table : {"folder_properties", "folders"}) {
                const std::string sql = std::string(kSubtree) + "DELETE FROM " + table + " WHERE id IN subtree";
                Statement remove(db_.handle(), sql.c_str());
                remove.bind(1, int64_t{id});
                if (int rc = remove.step(); rc != SQLITE_DONE)
                    return failSqlite(rc);
            }
            return true;
        }
        if (found)
            return fail(kErrAlreadyExists);
        if (parent != kRootFolder) {
            bool parentFound = false;
            if (!exists(parent, &parentFound))
                return false;
            if (!parentFound)
                return fail(kErrPathNotFound);
        }
        FolderId sibling = 0;
        if (findFolder(parent, *name, &sibling))
            return fail(kErrAlreadyExists);
        if (lastError() != kErrFileNotFound)
            return false;
        Statement insert(db_.handle(), "INSERT INTO folders(id, parent, name) VALUES(?1, ?2, ?3)");
        insert.bind(1, int64_t{id}).bind(2, int64_t{parent});
        bindName(insert, 3, *name);
        if (int rc = insert.step(); rc != SQLITE_DONE)
            return failSqlite(rc);
        return true;
    });
}

bool PocketInboxStore::setFolderProperties(FolderId id, const FolderProperties& properties) {
    return inTransaction(db_, [&] {
        bool found = false;
        if (!exists(id, &found))
            return false;
        if (!found)
            return fail(kErrFileNotFound);
        Statement write(db_.handle(),
                        "INSERT OR REPLACE INTO folder_properties(id, kind, account, flags) "
                        "VALUES(?1, ?2, ?3, ?4)");
        write.bind(1, int64_t{id}).bind(2, int64_t{properties.kind});
        bindName(write, 3, properties.account);
        write.bind(4, int64_t{properties.flags});
        if (int rc = write.step(); rc != SQLITE_DONE)
            return failSqlite(rc);
        return true;
    });
}

bool PocketInboxStore::folderProperties(FolderId id, FolderProperties* properties) {
    bool found = false;
    if (!exists(id, &found))
        return false;
    if (!found)
        return fail(kErrFileNotFound);
    Statement query(db_.handle(), "SELECT kind, account, flags FROM folder_properties WHERE id = ?1");
    query.bind(1, int64_t{id});
    const int rc = query.step();
    if (rc == SQLITE_DONE)
        return fail(kErrNoData);
    if (rc != SQLITE_ROW)
        return failSqlite(rc);
    properties->kind = static_cast<DWORD>(query.integer(0));
    properties->account = nameOf(query.blob(1));
    properties->flags = static_cast<DWORD>(query.integer(2));
    return true;
}

}  // namespace plat::mail
