#pragma once
// One use of a prepared SQLite statement of a StoreConnection: binds, steps and
// reads columns, and resets the statement when it goes out of scope so that
// the connection can hand it out again. Used with the connection's lock held.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Statement {
public:
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }

    // Parameters count from 1, as in SQLite.
    Statement& bind(int index, int64_t value);
    Statement& bind(int index, std::u16string_view text);
    Statement& bind(int index, const std::vector<uint8_t>& blob);
    Statement& bindNull(int index);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();

    int64_t integer(int column) const;
    double real(int column) const;
    std::u16string text(int column) const;
    std::vector<uint8_t> blob(int column) const;
    bool isNull(int column) const;
    // The raw bytes of a BLOB column, valid until the next step or reset.
    const uint8_t* blobData(int column) const;
    size_t blobSize(int column) const;

private:
    sqlite3_stmt* stmt_;
};

}  // namespace plat
