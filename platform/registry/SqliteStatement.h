#pragma once
// A prepared SQLite statement that finalizes itself, with the few bind and
// column helpers the registry needs.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    int prepareResult() const { return prepareResult_; }

    SqliteStatement& bind(int index, int64_t value);
    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bindBlob(int index, const void* data, size_t size);

    // sqlite3_step's result: SQLITE_ROW, SQLITE_DONE or an error.
    int step();

    int64_t columnInt(int index) const;
    std::string columnText(int index) const;
    std::vector<uint8_t> columnBlob(int index) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    int prepareResult_ = SQLITE_OK;
};

}  // namespace plat
