/*
 * Carries one SQLite statement through binding, stepping and reading columns. stmt_ and owned_
 * together decide how it ends: an owned statement is finalized, a borrowed one is reset and
 * cleared for its lender, and a null stmt_ needs nothing. Column readers apply to the row that the
 * latest step() delivered.
 */
#include "platform/sqlite/Statement.h"

#include <sqlite3.h>

#include <utility>

namespace plat {

// The header sets prepareResult_ to a plain 0 because it does not include sqlite3.h; this ties
// that 0 to SQLite's constant.
static_assert(SQLITE_OK == 0, "a borrowed statement's prepareResult() is SQLITE_OK");

// Only the first statement in sql is compiled, as the tail is not asked for. Text that is empty or
// just a comment yields SQLITE_OK but no statement, so ok() is false.
Statement::Statement(sqlite3* db, const char* sql, Prepare how) : owned_(true) {
    const unsigned flags = how == Prepare::Persistent ? SQLITE_PREPARE_PERSISTENT : 0;
    prepareResult_ = sqlite3_prepare_v3(db, sql, -1, flags, &stmt_, nullptr);
    if (prepareResult_ != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement() {
    if (!stmt_) {
        return;
    }
    if (owned_) {
        sqlite3_finalize(stmt_);
    } else {
        // The reset ends a run that stopped midway but keeps the bindings, so they are cleared
        // separately; otherwise the next borrower would inherit them, including pointers bound
        // without a copy.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

Statement::Statement(Statement&& other) noexcept
    : stmt_(other.stmt_), owned_(other.owned_), prepareResult_(other.prepareResult_) {
    // A null stmt_ is enough to disarm the other wrapper: its destructor returns before it looks
    // at owned_.
    other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // Takes over the old statement together with its old owned_, so the destructor treats it
        // correctly after this wrapper's fields have been overwritten.
        Statement previous(std::move(*this));  // finalized or given back as it goes
        stmt_ = std::exchange(other.stmt_, nullptr);
        owned_ = other.owned_;
        prepareResult_ = other.prepareResult_;
    }
    return *this;
}

void Statement::reset() { sqlite3_reset(stmt_); }

Statement& Statement::bind(int index, int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

Statement& Statement::bind(int index, std::u16string_view text) {
    // SQLite wants the length in bytes: 3 UTF-16 units are passed as 6. SQLITE_TRANSIENT makes it
    // copy the text, so the view may end after the call.
    sqlite3_bind_text16(stmt_, index, text.data(), static_cast<int>(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int index, const std::vector<uint8_t>& blob) {
    return bindBlob(index, blob.data(), blob.size());
}

Statement& Statement::bindBlob(int index, const void* data, size_t size) {
    // SQLite binds NULL for a null pointer; "" keeps an empty blob a blob.
    sqlite3_bind_blob64(stmt_, index, size == 0 ? "" : data, size, SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindBlobUntilReset(int index, const void* data, size_t size) {
    // SQLITE_STATIC makes SQLite keep the pointer itself. The "" used for an empty blob is a
    // literal, so it outlives the binding too.
    sqlite3_bind_blob64(stmt_, index, size == 0 ? "" : data, size, SQLITE_STATIC);
    return *this;
}

Statement& Statement::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
}

int Statement::step() { return stmt_ ? sqlite3_step(stmt_) : prepareResult_; }

int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

std::u16string Statement::text(int column) const {
    // The text is fetched before its size because this call may convert the value to UTF-16, and
    // the size must be that of the converted text. 6 bytes make 3 units; NULL and empty text both
    // give an empty string.
    const void* data = sqlite3_column_text16(stmt_, column);
    int bytes = sqlite3_column_bytes16(stmt_, column);
    if (!data || bytes <= 0) {
        return {};
    }
    return std::u16string(static_cast<const char16_t*>(data), static_cast<size_t>(bytes) / sizeof(char16_t));
}

std::string Statement::utf8Text(int column) const {
    const auto* text = sqlite3_column_text(stmt_, column);
    int bytes = sqlite3_column_bytes(stmt_, column);
    if (!text || bytes <= 0) {
        return {};
    }
    // Built from the byte count, so a zero byte inside the text does not cut it short.
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
}

// NULL and a zero-length blob both give an empty vector, as SQLite returns a null pointer for
// either; isNull() tells them apart.
std::vector<uint8_t> Statement::blob(int column) const {
    const uint8_t* data = blobData(column);
    return data ? std::vector<uint8_t>(data, data + blobSize(column)) : std::vector<uint8_t>();
}

// Ask this before reading the column as another type, since SQLite leaves the reported type
// undefined after a conversion.
bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

const uint8_t* Statement::blobData(int column) const {
    return static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
}

size_t Statement::blobSize(int column) const {
    int n = sqlite3_column_bytes(stmt_, column);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

}  // namespace plat
