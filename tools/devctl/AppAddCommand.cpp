// devctl app-add: adds (or replaces) one record of the corporate launcher's
// application database, as the administration sheet would.

#include <cstdio>
#include <string>

#include "core/database/CQVRDatabase.h"
#include "core/databaseui/DatabaseMessages.h"
#include "platform/text/WideText.h"
#include "tools/devctl/Command.h"

namespace devctl {

namespace {

// Builds one APP record from the command line and stores it through CQVRDatabase. The arguments
// are fully parsed before the database is touched, so a malformed command line ends with exit code
// 2 and changes nothing. After that the application database is created if it does not exist, and
// the record is added; a failure in either step gives exit code 1. The id 9999 marks the header
// record, for which alone --rgb is accepted.
constexpr DWORD kHeaderId = 9999;

int usage() {
    std::fprintf(stderr,
                 "usage: devctl app-add ID TITLE PATH [--levels BITS] [--message TEXT] [--internet]"
                 " [--rgb R,G,B]\n");
    return 2;
}

bool parseNumber(const std::string& text, DWORD* value) {
    // Base 0 lets the prefix choose the radix: "16", "0x10" and "020" all give 16. stoul stops at
    // the first character it cannot use, so the used count has to equal the length; "12x" is
    // refused. Text without a number makes stoul throw, which ends in false.
    try {
        size_t used = 0;
        unsigned long parsed = std::stoul(text, &used, 0);
        if (used != text.size() || parsed > 0xFFFFFFFFul)
            return false;
        *value = DWORD(parsed);
        return true;
    } catch (...) {
        return false;
    }
}

int run(const Args& args) {
    if (args.size() < 3)
        return usage();
    APP record{};
    if (!parseNumber(args[0], &record.id))
        return usage();
    plat::copyToField(record.title, std::size(record.title), plat::utf8ToWide(args[1]));
    plat::copyToField(record.path, std::size(record.path), plat::utf8ToWide(args[2]));
    // Default level bits, kept unless --levels or --rgb replaces them.
    record.userLevels = 0x11;
    for (size_t i = 3; i < args.size(); ++i) {
        const std::string& option = args[i];
        // An option that needs a value but comes last, such as a trailing --levels, fails its
        // branch and ends in usage().
        const bool hasValue = i + 1 < args.size();
        if (option == "--internet") {
            record.internet = 1;
        } else if (option == "--levels" && hasValue) {
            if (!parseNumber(args[++i], &record.userLevels))
                return usage();
        } else if (option == "--message" && hasValue) {
            plat::copyToField(record.message, std::size(record.message), plat::utf8ToWide(args[++i]));
        } else if (option == "--rgb" && hasValue && record.id == kHeaderId) {
            // The header record keeps the launcher's background in its number fields.
            unsigned r = 0, g = 0, b = 0;
            if (std::sscanf(args[++i].c_str(), "%u,%u,%u", &r, &g, &b) != 3 || r > 255 || g > 255 || b > 255)
                return usage();
            // For 9999, "--rgb 10,20,30" stores internet 10, vpn 20 and userLevels 30. Options
            // apply from left to right, so a later --internet or --levels overwrites the red or
            // blue part.
            record.internet = r;
            record.vpn = g;
            record.userLevels = b;
        } else {
            return usage();
        }
    }
    DatabaseMessages messages;
    CQVRDatabase db(messages);
    // CreateDB runs only when the database does not exist yet, so adding a record to an existing
    // one skips creation.
    if (!CQVRDatabase::IsDatabaseExisting(ELEM_APP) && !db.CreateDB(ELEM_APP, 0)) {
        std::fprintf(stderr, "devctl: app-add: cannot create the application database\n");
        return 1;
    }
    if (!db.AddApp(record)) {
        std::fprintf(stderr, "devctl: app-add: cannot store application %u\n", unsigned(record.id));
        return 1;
    }
    return 0;
}

const CommandRegistration registration(
    {"app-add", "app-add ID TITLE PATH [--levels BITS] [--message T] [--internet] [--rgb R,G,B]",
     "add a corporate launcher application (9999: the header)", &run});

}  // namespace

}  // namespace devctl
