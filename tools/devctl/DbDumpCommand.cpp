// devctl db-dump: every record of one property database, in its first order.

#include <cstdio>

#include "platform/Error.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/text/WideText.h"
#include "tools/devctl/Command.h"
#include "tools/devctl/DatabaseText.h"

namespace devctl {

namespace {

// Opens a property database by name, prints a line about it and then walks its records with a
// cursor. The volume has to be resolved first, because opening needs its id. Each seek places the
// cursor and gives the object id, and the read that follows fetches the properties of that record.
// Wrong arguments give exit code 2; a volume, database or record that cannot be used gives 1, with
// the reason on stderr.
int run(const Args& args) {
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: devctl db-dump NAME [volume file]\n");
        return 2;
    }
    // A null pointer selects the object store. The helper has already printed the reason when it
    // returns nothing, so the caller just exits.
    auto volume = volumeFromArgument("db-dump", args.size() > 1 ? &args[1] : nullptr);
    if (!volume) {
        return 1;
    }
    auto db = plat::PropertyDatabase::open(plat::utf8ToWide(args[0]), 0, *volume);
    if (!db) {
        std::fprintf(stderr, "devctl: db-dump: cannot open the database %s (error %u)\n", args[0].c_str(),
                     static_cast<unsigned>(plat::lastError()));
        return 1;
    }
    plat::DatabaseInfo info = db->info();
    std::printf("%s: object id %u, type %u, %u records\n", plat::wideToUtf8(info.name).c_str(),
                static_cast<unsigned>(info.oid), static_cast<unsigned>(info.type),
                static_cast<unsigned>(info.recordCount));
    DWORD index = 0;
    // The first seek goes to the start, each later one moves one record on from the current
    // position, and the loop ends when a seek yields no object id. seek also updates index, which
    // is printed in brackets beside the object id.
    for (auto oid = db->seek(plat::SeekType::Beginning, 0, &index); oid;
         oid = db->seek(plat::SeekType::Current, 1, &index)) {
        // read takes no id: it works on the record the last seek selected, so no other seek may
        // come between the two.
        auto props = db->read();
        if (!props) {
            std::fprintf(stderr, "devctl: db-dump: cannot read record %u (error %u)\n", static_cast<unsigned>(*oid),
                         static_cast<unsigned>(plat::lastError()));
            // Stops at the first unreadable record; the lines already printed for earlier records
            // remain.
            return 1;
        }
        std::printf("[%u] oid %u\n", static_cast<unsigned>(index), static_cast<unsigned>(*oid));
        for (const plat::Property& p : *props) {
            std::printf("  %s\n", describeProperty(p).c_str());
        }
    }
    return 0;
}

const CommandRegistration registration({"db-dump", "db-dump NAME [volume file]",
                                        "print every record of a property database (text as UTF-8, blobs as hex)",
                                        &run});

}  // namespace

}  // namespace devctl
