#pragma once
// One use of a prepared SQLite statement: binds, steps and reads columns.
//
// A statement either belongs to the wrapper (made with Statement(db, sql),
// finalized when the wrapper goes) or is borrowed from a cache that keeps it
// prepared (Statement(stmt): reset and its bindings cleared when the wrapper
// goes, so that the cache can hand it out again). A cache keeps its
// statements as owning wrappers prepared with Prepare::Persistent and lends
// their handle(). The caller holds whatever lock guards the statement's
// connection for the wrapper's whole life.
//
// The SQLite handles are only declared here: code that steps statements
// compares step() with SQLITE_ROW and SQLITE_DONE from <sqlite3.h> in its
// own source file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace plat {

class Statement {
public:
    // Once: for one use or a few. Persistent: kept prepared for the life of
    // a cache (SQLite then keeps it apart from its short-lived statements).
    enum class Prepare { Once, Persistent };

    // No statement (not ok()).
    Statement() = default;
    // Borrows a prepared statement (nullptr: not ok()).
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    // Prepares `sql` on `db` for this wrapper alone; not ok() with
    // prepareResult() telling why when it cannot be prepared.
    Statement(sqlite3* db, const char* sql, Prepare how = Prepare::Once);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // The moved-from wrapper holds no statement.
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;

    bool ok() const { return stmt_ != nullptr; }
    // SQLite's result of preparing (SQLITE_OK for a borrowed statement).
    int prepareResult() const { return prepareResult_; }
    // The statement, to lend to a borrowing wrapper; it stays this wrapper's.
    sqlite3_stmt* handle() const { return stmt_; }
    // Ends the statement's run (its snapshot and its place), keeping its
    // bindings, so that the next step() starts it again.
    void reset();

    // Parameters count from 1, as in SQLite.
    Statement& bind(int index, int64_t value);
    // UTF-8 text.
    Statement& bind(int index, std::string_view text);
    // UTF-16 text.
    Statement& bind(int index, std::u16string_view text);
    // A zero-length blob is still a blob (not NULL), so that empty keys compare.
    Statement& bind(int index, const std::vector<uint8_t>& blob);
    Statement& bindBlob(int index, const void* data, size_t size);
    // Binds the bytes without copying them: they must stay unchanged until
    // the statement is reset (at the latest when the wrapper goes), so the
    // caller keeps them in an object made before the wrapper.
    Statement& bindBlobUntilReset(int index, const void* data, size_t size);
    Statement& bindBlobUntilReset(int index, const std::vector<uint8_t>& blob) {
        return bindBlobUntilReset(index, blob.data(), blob.size());
    }
    Statement& bindNull(int index);

    // SQLITE_ROW, SQLITE_DONE or an error code; a statement that could not be
    // prepared answers its prepareResult().
    int step();

    int64_t integer(int column) const;
    double real(int column) const;
    // A TEXT column as UTF-16, or as UTF-8 bytes.
    std::u16string text(int column) const;
    std::string utf8Text(int column) const;
    std::vector<uint8_t> blob(int column) const;
    bool isNull(int column) const;
    // The raw bytes of a BLOB column, valid until the next step or reset.
    const uint8_t* blobData(int column) const;
    size_t blobSize(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    bool owned_ = false;
    int prepareResult_ = 0;  // SQLITE_OK
};

}  // namespace plat
