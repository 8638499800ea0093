#pragma once
// The statements of one connection kept prepared for the life of the
// connection, looked up by their SQL text without making a string of it.
//
// The caller holds whatever lock guards the connection whenever it uses the
// cache or a statement it lent, and clears the cache before it closes the
// connection.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/sqlite/Statement.h"

struct sqlite3;

namespace plat::sqlite {

class StatementCache {
public:
    // The statement for `sql`, prepared on `db` the first time
    // (Statement::Prepare::Persistent) and lent to the returned wrapper,
    // which resets it and clears its bindings when it goes. When `sql`
    // cannot be prepared: the failed statement itself (not ok(), its
    // prepareResult() telling why), and nothing is kept.
    Statement lend(sqlite3* db, const char* sql);

    // Finalizes every kept statement.
    void clear() { statements_.clear(); }

private:
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, Statement, TextHash, std::equal_to<>> statements_;
};

}  // namespace plat::sqlite
