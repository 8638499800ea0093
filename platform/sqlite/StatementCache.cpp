/*
 * Looks the SQL text up, prepares and stores it on a miss, then wraps the kept handle anew, so the
 * map entry stays in place.
 */
#include "platform/sqlite/StatementCache.h"

#include <utility>

namespace plat::sqlite {

Statement StatementCache::lend(sqlite3* db, const char* sql) {
    auto kept = statements_.find(std::string_view(sql));
    if (kept == statements_.end()) {
        Statement prepared(db, sql, Statement::Prepare::Persistent);
        if (!prepared.ok()) {
            return prepared;
        }
        kept = statements_.emplace(sql, std::move(prepared)).first;
    }
    return Statement(kept->second.handle());
}

}  // namespace plat::sqlite
