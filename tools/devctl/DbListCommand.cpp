// devctl db-list: the property databases of the object store or of a volume.

#include <cstdio>

#include "platform/Error.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/text/WideText.h"
#include "tools/devctl/Command.h"
#include "tools/devctl/DatabaseText.h"

namespace devctl {

namespace {

// Lists the property databases of the object store or of one volume file, one line each. The
// volume is resolved first, then all descriptions are fetched in one call and printed without
// opening the databases. Wrong arguments give exit code 2, a failed mount or listing gives 1.
int run(const Args& args) {
    if (args.size() > 1) {
        std::fprintf(stderr, "usage: devctl db-list [volume file]\n");
        return 2;
    }
    auto volume = volumeFromArgument("db-list", args.empty() ? nullptr : &args[0]);
    if (!volume) {
        return 1;
    }
    // An empty result can mean no databases or a failure, and only the last error tells them
    // apart. Without this reset, an error left by an earlier call would make an empty volume look
    // like a failed listing.
    plat::setLastError(plat::kErrSuccess);
    auto databases = plat::PropertyDatabase::enumerate(std::nullopt, *volume);
    if (databases.empty() && plat::lastError() != plat::kErrSuccess) {
        std::fprintf(stderr, "devctl: db-list: cannot list the databases (error %u)\n",
                     static_cast<unsigned>(plat::lastError()));
        return 1;
    }
    for (const plat::DatabaseInfo& db : databases) {
        std::string sorts;
        for (const plat::SortOrder& order : db.sorts) {
            // The separator is added only once there is text, giving for example "103 UI4, 0x8701
            // FILETIME desc".
            sorts += sorts.empty() ? "" : ", ";
            sorts += describeSortOrder(order);
        }
        // A database without sort orders shows "(object id)" in that column.
        std::printf("%-8u %-28s type %-10u records %-7u sorts: %s\n", static_cast<unsigned>(db.oid),
                    plat::wideToUtf8(db.name).c_str(), static_cast<unsigned>(db.type),
                    static_cast<unsigned>(db.recordCount), sorts.empty() ? "(object id)" : sorts.c_str());
    }
    return 0;
}

const CommandRegistration registration({"db-list", "db-list [volume file]",
                                        "list property databases: object id, name, type word, sort orders, records",
                                        &run});

}  // namespace

}  // namespace devctl
