// devctl conndb: creates the connection database and shows its records.
//
//   conndb create [version]   creates all twelve databases (version 0 by default)
//   conndb show [kind]        the records of one kind (name or number) or of all,
//                             scrambled fields shown as plain text

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/database/CQVRDatabase.h"
#include "core/database/RecordLayout.h"
#include "core/database/StagedSettings.h"
#include "core/databaseui/DatabaseMessages.h"
#include "platform/Error.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/text/WideText.h"
#include "tools/devctl/Command.h"

namespace {

// Creates the connection databases or prints their records, with RecordLayout as the map from a
// kind to its database, record size and fields. run picks create or show by the first argument.
// show finds one layout through layoutNamed or walks all kinds, and showKind reads each record
// into a raw buffer through readRecord and prints it field by field. Wrong arguments give exit
// code 2, a failed creation or read gives 1.
bool parseNumber(const std::string& text, unsigned long& value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtoul(text.c_str(), &end, 0);
    return end && *end == '\0';
}

// Tries the text as a number first, in decimal, hex or octal, then compares it with each type name
// without regard to case. "3" and "0x3" therefore pick the same layout. A name that matches no
// kind gives nullptr, which show reports as an unknown kind.
const RecordLayout* layoutNamed(const std::string& name) {
    unsigned long number = 0;
    if (parseNumber(name, number)) {
        return recordLayout(static_cast<DWORD>(number));
    }
    for (DWORD k = 0; k < kConnElemCount; ++k) {
        const RecordLayout* layout = recordLayout(k);
        std::string typeName = layout->typeName;
        if (plat::wideEqualsNoCase(plat::utf8ToWide(typeName), plat::utf8ToWide(name))) {
            return layout;
        }
    }
    return nullptr;
}

int create(const devctl::Args& args) {
    unsigned long version = 0;
    // args[0] is still the word "create", so a version is present only when there are two
    // arguments. With one, parseNumber is not called and the version stays 0.
    if (args.size() > 2 || (args.size() == 2 && !parseNumber(args[1], version))) {
        std::fprintf(stderr, "usage: devctl conndb create [version]\n");
        return 2;
    }
    DatabaseMessages messages;
    CQVRDatabase db(messages);
    if (!db.CreateDB(ELEM_ALL, static_cast<DWORD>(version))) {
        std::fprintf(stderr, "conndb: creating the databases failed (error %lu)\n",
                     static_cast<unsigned long>(g_dwLastError));
        return 1;
    }
    std::printf("connection database ready: 12 databases\n");
    return 0;
}

// Reads record i of a kind through the class, unscrambled.
bool readRecord(CQVRDatabase& db, CONN_ELEM kind, LONG i, std::vector<uint8_t>& buffer) {
    // The buffer must hold at least the record structure of this kind, because the getter writes
    // through the cast pointer. showKind sizes it from the same layout that supplies the kind.
    void* r = buffer.data();
    switch (kind) {
    case ELEM_PHONE: return db.GetPhone(static_cast<PHONE*>(r), i, TRUE);
    case ELEM_COUNTRY: return db.GetCountry(static_cast<COUNTRY*>(r), i, TRUE);
    case ELEM_ISP: return db.GetISP(static_cast<ISP*>(r), i, TRUE);
    case ELEM_CONN_TYPE: return db.GetConnType(static_cast<CONN_TYPE*>(r), i, TRUE);
    case ELEM_EMAIL: return db.GetEMail(static_cast<EMAIL*>(r), i, TRUE);
    case ELEM_PROTOCOL: return db.GetProtocol(static_cast<PROTOCOL*>(r), i, TRUE);
    case ELEM_ROAMING: return db.GetRoaming(static_cast<ROAMING*>(r), i, TRUE);
    case ELEM_OVERRIDE: return db.GetOverride(static_cast<OVERRIDE*>(r), i, TRUE);
    case ELEM_PROXY_SERVER: return db.GetProxyServer(static_cast<PROXY_SERVER*>(r), i, TRUE);
    case ELEM_APP: return db.GetApp(static_cast<APP*>(r), i, TRUE);
    case ELEM_ACCESS: return db.GetAccess(static_cast<ACCESS*>(r), i, TRUE);
    case ELEM_DISABLE: return db.GetDisable(static_cast<DISABLE*>(r), i, TRUE);
    default: return false;
    }
}

// Prints the records of one kind; false when the kind or a record could not
// be read (a database that does not exist is shown as missing).
bool showKind(CQVRDatabase& db, const RecordLayout& layout) {
    std::string dbName = plat::wideToUtf8(layout.databaseName);
    WORD count = db.GetRecordCount(layout.kind);
    // kCountUnavailable is a marker, not a count, and has to be ruled out before the value bounds
    // the record loop.
    if (count == CQVRDatabase::kCountUnavailable) {
        // Taken right after the failed count, since a later platform call could replace the last
        // error.
        DWORD error = plat::lastError();
        if (error == plat::kErrFileNotFound) {
            std::printf("%s (%s): missing\n", layout.typeName, dbName.c_str());
            // A missing database counts as success, so show can still exit with 0 when some kinds
            // were never created.
            return true;
        }
        std::fprintf(stderr, "conndb: %s (%s) cannot be read (error %lu)\n", layout.typeName, dbName.c_str(),
                     static_cast<unsigned long>(error));
        return false;
    }
    bool whole = true;
    std::printf("%s (%s, version %lu): %u records\n", layout.typeName, dbName.c_str(),
                static_cast<unsigned long>(db.GetVersion(layout.kind)), unsigned{count});
    // One buffer serves all records of the kind. Its contents are printed only after readRecord
    // succeeded for the current index.
    std::vector<uint8_t> buffer(layout.size);
    for (LONG i = 0; i < count; ++i) {
        if (!readRecord(db, layout.kind, i, buffer)) {
            std::printf("  [%ld] unreadable (error %lu)\n", static_cast<long>(i),
                        static_cast<unsigned long>(g_dwLastError));
            // One unreadable record does not stop the listing: the following ones are still
            // printed, and the false result turns into exit code 1.
            whole = false;
            continue;
        }
        std::printf("  [%ld]\n", static_cast<long>(i));
        // The layout drives the output, so a field added to it is printed here without further
        // code. Integer fields are read as a DWORD, the others go through fieldText and are
        // converted to UTF-8.
        for (const auto& field : layout.fields) {
            if (field.type == FieldType::Integer) {
                DWORD v = fieldInteger(field, buffer.data());
                std::printf("    %u %-20s %lu\n", unsigned{field.propId}, field.name, static_cast<unsigned long>(v));
            } else {
                std::string text = plat::wideToUtf8(fieldText(field, buffer.data()));
                std::printf("    %u %-20s \"%s\"\n", unsigned{field.propId}, field.name, text.c_str());
            }
        }
    }
    return whole;
}

int show(const devctl::Args& args) {
    CQVRDatabase db;
    // Every kind from one state of the databases, also while an import
    // commits; settings an interrupted import left staged are applied first,
    // which a read snapshot cannot.
    StagedSettings::applyStored();
    // Held until show returns, so it covers the single kind as well as the loop over all kinds.
    plat::ReadSnapshot snapshot;
    if (args.size() > 2) {
        std::fprintf(stderr, "usage: devctl conndb show [kind]\n");
        return 2;
    }
    if (args.size() == 2) {
        const RecordLayout* layout = layoutNamed(args[1]);
        if (!layout) {
            std::fprintf(stderr, "conndb: unknown kind '%s'\n", args[1].c_str());
            return 2;
        }
        return showKind(db, *layout) ? 0 : 1;
    }
    bool whole = true;
    for (DWORD k = 0; k < kConnElemCount; ++k) {
        // showKind stands on the left of && so that it runs even after an earlier failure. If kind
        // 3 fails, kinds 4 and up are still shown and the exit code is 1; with the operands
        // swapped they would be skipped. The dereference relies on recordLayout giving a layout
        // for each k below kConnElemCount.
        whole = showKind(db, *recordLayout(k)) && whole;
    }
    return whole ? 0 : 1;
}

int run(const devctl::Args& args) {
    // The emptiness test must come first, as args[0] does not exist without arguments. The whole
    // list is passed on, including the subcommand, which is why create and show expect their own
    // argument at index 1.
    if (!args.empty() && args[0] == "create")
        return create(args);
    if (!args.empty() && args[0] == "show")
        return show(args);
    std::fprintf(stderr, "usage: devctl conndb create [version] | conndb show [kind]\n");
    return 2;
}

const devctl::CommandRegistration kRegistration({
    "conndb",
    "conndb create [version] | show [kind]",
    "create the connection database / show its records (plain text)",
    &run,
});

}  // namespace
