#include "platform/sqlite/Statement.h"

namespace plat {

Statement::~Statement() {
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

Statement& Statement::bind(int index, int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::bind(int index, std::u16string_view text) {
    sqlite3_bind_text16(stmt_, index, text.data(), static_cast<int>(text.size() * sizeof(char16_t)),
                        SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int index, const std::vector<uint8_t>& blob) {
    // A zero-length blob is still a blob (not NULL), so that empty keys compare.
    sqlite3_bind_blob(stmt_, index, blob.empty() ? "" : static_cast<const void*>(blob.data()),
                      static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
}

int Statement::step() { return sqlite3_step(stmt_); }

int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

std::u16string Statement::text(int column) const {
    const void* data = sqlite3_column_text16(stmt_, column);
    int bytes = sqlite3_column_bytes16(stmt_, column);
    if (!data || bytes <= 0) {
        return {};
    }
    return std::u16string(static_cast<const char16_t*>(data), static_cast<size_t>(bytes) / sizeof(char16_t));
}

std::vector<uint8_t> Statement::blob(int column) const {
    const uint8_t* data = blobData(column);
    return std::vector<uint8_t>(data, data + blobSize(column));
}

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

const uint8_t* Statement::blobData(int column) const {
    return static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
}

size_t Statement::blobSize(int column) const {
    int n = sqlite3_column_bytes(stmt_, column);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

}  // namespace plat
