#include "core/database/FlatFileImport.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/database/CQVRDatabase.h"
#include "core/database/FlatFileFormat.h"
#include "core/database/FlatFileSettingsImage.h"
#include "core/database/ImportReport.h"
#include "core/database/ImportStage.h"
#include "core/database/RecordAccess.h"
#include "core/database/StagedSettings.h"
#include "core/services/InstallerSwitches.h"
#include "core/services/Log.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/Error.h"
#include "platform/bytes/ByteOrder.h"
#include "platform/fs/File.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/process/Process.h"

using namespace velmora::flatfile;

namespace {

constexpr DWORD kLogoRecordId = 9999;
constexpr size_t kLogoPathIndex = 2;  // 1003 among APP's fields
constexpr DWORD kAdministratorLevel = 3;
constexpr char16_t kLogoFileName[] = u"CorpLogo.bmp";
// The import reports its progress once per this many records.
constexpr DWORD kRecordsPerProgress = 16;

// Reads an export file whole, refusing one above kMaxExportFileBytes before
// reading it (kErrInvalidData, *tooLarge): no real database and logo come
// near it.
bool readExportFile(const WCHAR* path, std::vector<uint8_t>& out, bool* tooLarge = nullptr) {
    plat::File file = plat::File::open(path, plat::kFileRead, plat::kShareRead | plat::kShareWrite,
                                       plat::FileDisposition::OpenExisting);
    if (!file.isOpen()) {
        return false;
    }
    int64_t size = file.size();
    if (size < 0) {
        return false;
    }
    if (static_cast<uint64_t>(size) > kMaxExportFileBytes) {
        GetLog()->LogPrintf(u"export file refused: %lld bytes", static_cast<long long>(size));
        plat::setLastError(plat::kErrInvalidData);
        if (tooLarge) {
            *tooLarge = true;
        }
        return false;
    }
    std::vector<uint8_t> data(static_cast<size_t>(size));
    int64_t got = file.read(data.data(), data.size());
    if (got < 0) {
        return false;
    }
    data.resize(static_cast<size_t>(got));
    out = std::move(data);
    return true;
}

bool isCorporateSection(uint16_t id) {
    return id == ELEM_APP || id == ELEM_ACCESS || id == ELEM_DISABLE || rawSectionBytes(id, 0).has_value();
}

// What the import takes from a file, chosen by the caller's flags.
struct ImportChoice {
    bool overrides;
    bool corporate;
    bool wants(uint16_t id) const {
        if (id == ELEM_OVERRIDE)
            return overrides;
        return !isCorporateSection(id) || corporate;
    }
};

// First pass: the file is readable to its end; notes what the second pass
// needs to know in advance.
struct Survey : FlatFileVisitor {
    explicit Survey(ImportChoice choice) : choice(choice) {}
    bool section(uint16_t id, uint32_t) override {
        ++sections;
        lastSection = id;
        return true;
    }
    bool record(uint16_t kind, const FlatRecord& fields) override {
        if (kind == ELEM_APP && fields[0].asU32() == kLogoRecordId) {
            logoRecordPath = fields[kLogoPathIndex].text;
        }
        return true;
    }
    bool raw(uint16_t id, std::span<const uint8_t> content) override {
        if (id == SECTION_APP_FILE && !content.empty()) {
            logo = content;
        } else if (id == SECTION_USER_LEVEL) {
            userLevel = static_cast<LONG>(plat::bytes::readBE32(content.data()));
        }
        return true;
    }
    // The logo is written only for a logo record that names a file.
    bool writesLogo() const { return choice.corporate && logo && !logoRecordPath.empty(); }
    // A corporate import replaces the administrator's lists and settings: only
    // a corporate export, one that carries a user level, may do that.
    bool isCorporateExport() const { return userLevel.has_value(); }
    // The writer ends a plain export with the proxy servers and a corporate
    // one with the user level. A file cut at a section boundary reads to its
    // end without a fault, so it is told by its last section. (A kind whose
    // database could not be opened has no section at all: the count of
    // sections does not tell.)
    bool isWhole() const { return lastSection == ELEM_PROXY_SERVER || lastSection == SECTION_USER_LEVEL; }

    ImportChoice choice;
    std::u16string logoRecordPath;
    std::optional<std::span<const uint8_t>> logo;
    std::optional<LONG> userLevel;
    size_t sections = 0;
    uint16_t lastSection = 0;
};

// Second pass (the import step): reads the wanted records and the settings
// into memory, to be stored in one transaction.
struct Loader : FlatFileVisitor {
    Loader(const Survey& survey, ImportReport& report) : survey(survey), report(report) {}
    bool record(uint16_t kind, const FlatRecord& fields) override {
        if (!survey.choice.wants(kind)) {
            return true;
        }
        if (++read % kRecordsPerProgress == 0) {
            report.progress(ImportStep::Import, read);
        }
        records.emplace_back(static_cast<CONN_ELEM>(kind), fields);
        if (kind == ELEM_APP && fields[0].asU32() == kLogoRecordId && survey.writesLogo()) {
            records.back().second[kLogoPathIndex].text = corporateLogoPath();
        }
        return true;
    }
    bool raw(uint16_t id, std::span<const uint8_t> content) override {
        if (!survey.choice.corporate) {
            return true;
        }
        switch (id) {
        case SECTION_VPN_CONFIG: vpn = vpnConfigFromImage(content); break;
        case SECTION_SECURITY_CONFIG: security = securityConfigFromImage(content); break;
        case SECTION_WINS_CONFIG: wins = winsConfigFromImage(content); break;
        default: break;
        }
        return true;
    }
    // Adds the settings the import makes.
    void stageSettings(StagedSettings& staged) const {
        if (!survey.choice.corporate) {
            return;
        }
        if (vpn)
            staged.vpn(*vpn);
        if (security)
            staged.security(*security);
        if (wins)
            staged.wins(*wins);
        if (survey.userLevel && GetUserLevel() != kAdministratorLevel) {
            staged.userLevel(static_cast<DWORD>(*survey.userLevel));
        }
        if (survey.writesLogo()) {
            staged.logo(*survey.logo);
        }
    }

    const Survey& survey;
    ImportReport& report;
    DWORD read = 0;
    std::vector<std::pair<CONN_ELEM, FlatRecord>> records;  // in file order
    std::optional<VPN_CONFIG> vpn;
    std::optional<SECURITY_CONFIG> security;
    std::optional<WINS_CONFIG> wins;
};

// The import's result when it stops (or is not complete) for `failure`.
int reportFailure(ImportReport& report, ImportStep step, ImportFailure failure, DWORD error) {
    reportImportFailure(report, step, failure, error);
    return 0;
}

}  // namespace

std::u16string corporateLogoPath() {
    std::u16string program = plat::executablePath();
    size_t slash = program.rfind(u'\\');
    return (slash == std::u16string::npos ? std::u16string(u"\\") : program.substr(0, slash + 1)) + kLogoFileName;
}

extern "C" int MakeDatabaseFromFlatFile(const WCHAR* path, int withOverrides, int corporate) {
    // Nothing to show a person: the callers' own dialogs say what failed.
    ImportReport quiet;
    return MakeDatabaseFromFlatFile(path, withOverrides, corporate, quiet);
}

int MakeDatabaseFromFlatFile(const WCHAR* path, int withOverrides, int corporate, ImportReport& report) {
    // Validate: the whole file is read and checked before anything changes.
    report.stepStarted(ImportStep::Validate);
    std::vector<uint8_t> file;
    bool tooLarge = false;
    if (!path) {
        return reportFailure(report, ImportStep::Validate, ImportFailure::CannotOpen, plat::kErrInvalidParameter);
    }
    if (!readExportFile(path, file, &tooLarge)) {
        return reportFailure(report, ImportStep::Validate,
                             tooLarge ? ImportFailure::TooLarge : ImportFailure::CannotOpen, plat::lastError());
    }
    Survey survey(ImportChoice{withOverrides == 1, corporate == 1});
    ParseResult checked = parseFlatFile(file, survey);
    if (checked != ParseResult::Complete || !survey.isWhole()) {
        GetLog()->LogPrintf(u"export file refused: %d, %lu sections", static_cast<int>(checked),
                            static_cast<unsigned long>(survey.sections));
        return reportFailure(report, ImportStep::Validate, ImportFailure::Damaged, plat::kErrInvalidData);
    }
    if (survey.choice.corporate && !survey.isCorporateExport()) {
        GetLog()->LogPrintf(u"export file refused: not a corporate export");
        return reportFailure(report, ImportStep::Validate, ImportFailure::NotCorporate, plat::kErrInvalidData);
    }

    // Import: the wanted records and settings into memory.
    report.stepStarted(ImportStep::Import);
    Loader loader(survey, report);
    if (parseFlatFile(file, loader) != ParseResult::Complete) {
        return reportFailure(report, ImportStep::Import, ImportFailure::RecordUnreadable, plat::kErrInvalidData);
    }

    // Stage: records and settings in one transaction; nothing in it calls
    // the report.
    CQVRDatabase db;
    bool staged = runImportStage(report, u"export file not stored", [&](plat::Transaction&, StagedSettings& settings) {
        if (!db.CreateDB(ELEM_ALL, 0)) {
            return false;
        }
        db.Reset();
        if (!db.CreateDB(ELEM_ALL, 0)) {
            return false;
        }
        if (survey.choice.corporate) {
            db.DeleteAppDB();
            db.DeleteAccessDB();
            db.DeleteDisableDB();
            if (!db.CreateDB(ELEM_APP, 0) || !db.CreateDB(ELEM_ACCESS, 0) || !db.CreateDB(ELEM_DISABLE, 0)) {
                return false;
            }
        }
        for (const auto& [kind, fields] : loader.records) {
            if (!addRecord(db, kind, fields)) {
                return false;
            }
        }
        loader.stageSettings(settings);
        return true;
    });
    if (!staged) {
        return 0;
    }

    // Hand over: the staged settings to the registry and the logo file.
    StagedSettings::runCommitHook();
    report.stepStarted(ImportStep::HandOver);
    // Settings that cannot be written stay staged for the next start; the
    // import is not complete until they are.
    if (!StagedSettings::applyStored()) {
        return reportFailure(report, ImportStep::HandOver, ImportFailure::SettingsNotApplied, plat::lastError());
    }
    return 1;
}

extern "C" int GetImportingDBType(const WCHAR* path, LONG* type) {
    if (type) {
        *type = -1;
    }
    std::vector<uint8_t> file;
    if (!path || !type || !readExportFile(path, file)) {
        return 0;
    }
    Survey survey(ImportChoice{false, false});
    ParseResult result = parseFlatFile(file, survey);
    if (survey.userLevel) {
        *type = *survey.userLevel;
    }
    return result == ParseResult::UnknownSection ? 0 : 1;
}
