/*
 * Wraps one SQLite statement from prepare to finalize, with chainable binds and columns copied
 * out; a failed prepare leaves no statement and is reported by step, so a caller can bind first
 * and check one result.
 */
#include "platform/registry/SqliteStatement.h"

namespace plat {

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) {
    prepareResult_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    if (prepareResult_ != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

SqliteStatement& SqliteStatement::bind(int index, int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary may be passed.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bindBlob(int index, const void* data, size_t size) {
    if (size == 0) {
        sqlite3_bind_zeroblob(stmt_, index, 0);  // an empty blob, not NULL
    } else {
        sqlite3_bind_blob64(stmt_, index, data, size, SQLITE_TRANSIENT);
    }
    return *this;
}

int SqliteStatement::step() { return stmt_ ? sqlite3_step(stmt_) : prepareResult_; }

int64_t SqliteStatement::columnInt(int index) const { return sqlite3_column_int64(stmt_, index); }

std::string SqliteStatement::columnText(int index) const {
    const auto* text = sqlite3_column_text(stmt_, index);
    // Asked after the text, since fetching the text can convert the column and change its byte
    // count.
    int n = sqlite3_column_bytes(stmt_, index);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(n)) : std::string();
}

std::vector<uint8_t> SqliteStatement::columnBlob(int index) const {
    const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, index));
    int n = sqlite3_column_bytes(stmt_, index);
    // A NULL column and an empty blob both come back as an empty vector.
    return data ? std::vector<uint8_t>(data, data + n) : std::vector<uint8_t>();
}

}  // namespace plat
