// CQVRDatabase's Palm-format import: ResetDBsFromPDB.

#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/database/CQVRDatabase.h"
#include "core/database/DatabaseNotices.h"
#include "core/database/DialUpEntryHandOver.h"
#include "core/database/ImportReport.h"
#include "core/database/ImportStage.h"
#include "core/database/KindHandles.h"
#include "core/database/LookupKeys.h"
#include "core/database/PalmConnectionFile.h"
#include "core/database/RecordAccess.h"
#include "core/database/RecordLayout.h"
#include "core/database/StagedSettings.h"
#include "core/services/InstallerSwitches.h"
#include "core/services/Log.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/Error.h"
#include "platform/objectstore/PropertyDatabase.h"

using namespace velmora::palm;

namespace {

constexpr DWORD kFirstLandProvider = 1001;
constexpr DWORD kLastLandProvider = 3999;
constexpr WORD kImportedProxyPort = 8001;
// The import reports its progress once per this many records: often enough
// for a window to stay responsive, rarely enough to cost nothing.
constexpr DWORD kRecordsPerProgress = 16;
// The property ids of the two provider fields (ISP::carried327 and
// ISP::carried328) that a version-0 provider database stores as 0.
constexpr uint16_t kIspPropZeroedInVersion0First = 327;
constexpr uint16_t kIspPropZeroedInVersion0Second = 328;

bool isLandProvider(DWORD id) { return id >= kFirstLandProvider && id <= kLastLandProvider; }

// The import's result when it stops (or is not complete) for `failure`.
BOOL reportFailure(ImportReport& report, ImportStep step, ImportFailure failure, DWORD error) {
    reportImportFailure(report, step, failure, error);
    return FALSE;
}

const char16_t* problemText(PalmConnectionFile::Problem problem) {
    using P = PalmConnectionFile::Problem;
    switch (problem) {
    case P::None: return u"none";
    case P::RecordOutsideFile: return u"a record lies outside the file";
    case P::RecordTooShort: return u"data is null!";
    case P::RecordEndsEarly: return u"a record ends before its last field";
    case P::BadTableOfContents: return u"the table of contents is damaged";
    case P::NoConnectionRecords: return u"no connection records";
    }
    return u"";
}

DWORD integerField(const ParsedRecord& fields, uint16_t propId) {
    for (const auto& p : fields) {
        if (p.id == propId) {
            return p.asU32();
        }
    }
    return 0;
}

// Finds the record of the kind with that key and reads it unscrambled.
template <class Record, class Get>
std::optional<Record> findAndRead(CQVRDatabase& db, CONN_ELEM kind, LONG id, Get get) {
    DWORD index = db.Find(static_cast<DWORD>(id), kind);
    if (static_cast<LONG>(index) < 0) {
        return std::nullopt;
    }
    Record record{};
    if (!(db.*get)(&record, static_cast<LONG>(index), TRUE)) {
        return std::nullopt;
    }
    return record;
}

template <class Record>
Record* pointerTo(std::optional<Record>& record) {
    return record ? &*record : nullptr;
}

// Has the dial-up entry built for the selection; the builder's status.
DWORD rebuildConnection(CQVRDatabase& db, const CURRENT_SELECTION& selection) {
    auto connType = findAndRead<CONN_TYPE>(db, ELEM_CONN_TYPE, selection.CONN_TYPEId, &CQVRDatabase::GetConnType);
    auto isp = findAndRead<ISP>(db, ELEM_ISP, selection.ISPId, &CQVRDatabase::GetISP);
    auto phone = findAndRead<PHONE>(db, ELEM_PHONE, selection.PHONEId, &CQVRDatabase::GetPhone);
    auto country = findAndRead<COUNTRY>(db, ELEM_COUNTRY, selection.COUNTRYId, &CQVRDatabase::GetCountry);
    auto protocol = findAndRead<PROTOCOL>(db, ELEM_PROTOCOL, selection.PROTOCOLId, &CQVRDatabase::GetProtocol);
    return handOverDialUpEntry(pointerTo(connType), pointerTo(isp), pointerTo(phone), pointerTo(country),
                               pointerTo(protocol));
}

// Merges a delivered override: a stored one of the same provider and kind is
// kept when it is marked to be kept (813), and replaced otherwise.
BOOL mergeOverride(CQVRDatabase& db, const OVERRIDE& delivered) {
    LONG index = db.FindOverride(delivered.ispId, delivered.connKind);
    if (index >= 0) {
        OVERRIDE stored{};
        if (db.GetOverride(&stored, index, TRUE) && stored.keepOnImport != 0) {
            return TRUE;
        }
    }
    return db.AddOverride(delivered);
}

// Adds a record the file delivered, given as its fields, as the kind's array
// Add operation adds one (a record whose key is already there is skipped,
// and a provider of a version-0 database stores 327 and 328 as 0), but
// without the record structure in between. `version` is the provider
// database's. False when the record cannot be stored.
bool addDelivered(KindHandles& handles, CONN_ELEM kind, ParsedRecord& fields, DWORD version) {
    const RecordLayout& layout = *recordLayout(kind);
    plat::PropertyDatabase* db = handles.get(kind, layout.keyPropId, KindHandles::Use::Write);
    if (!db) {
        return false;
    }
    // In place: the file parses its next record into the same storage.
    std::vector<plat::Property>& props = fields;
    if (!makeStoredPropertiesOfFields(layout, props)) {
        return false;
    }
    if (kind == ELEM_ISP && (version == 0 || version == CQVRDatabase::kNoVersion)) {
        for (plat::Property& p : props) {
            if (p.id == kIspPropZeroedInVersion0First || p.id == kIspPropZeroedInVersion0Second) {
                p.integer = 0;
            }
        }
    }
    const size_t keyAt = static_cast<size_t>(findField(layout, layout.keyPropId) - layout.fields.data());
    const DWORD key = props[keyAt].asU32();
    std::unordered_set<DWORD>* added = handles.addedKeys(kind);
    bool present =
        added
            ? added->count(key) != 0
            : db->seekValue(plat::SeekType::ValueFirstEqual, plat::Property::ofU32(layout.keyPropId, key)).has_value();
    if (present) {
        if (kind == ELEM_PHONE) {
            GetLog()->LogPrintf(u"Phone Adding Failed %ld", static_cast<long>(key));
        }
    } else if (db->write(0, props) != 0 && added) {
        added->insert(key);
    }
    if (kind == ELEM_PHONE) {
        GetLog()->LogPrintf(u"Phone Added");
    }
    return true;
}

// Calls visit with the `wanted` properties of each readable land provider,
// still scrambled, in id order; `wanted` holds the provider id at `idAt`.
// Reports progress in `step` for each provider record looked at.
template <class Visit>
void forEachLandProvider(const std::vector<uint16_t>& wanted, size_t idAt, ImportReport& report, ImportStep step,
                         Visit&& visit) {
    // One pass over one handle in record order: reading record i by number
    // would walk the order from its start for every record.
    const RecordLayout& layout = *recordLayout(ELEM_ISP);
    auto db = plat::PropertyDatabase::open(layout.databaseName, layout.keyPropId);
    if (!db || !db->seek(plat::SeekType::Beginning, 0)) {
        return;
    }
    // The order is the provider id's: the land providers are one range of it.
    DWORD looked = 0;
    do {
        report.progress(step, looked++);
        auto props = db->read(&wanted);
        if (!props || props->size() <= idAt || (*props)[idAt].missing) {
            continue;
        }
        DWORD id = (*props)[idAt].asU32();
        if (id > kLastLandProvider) {
            break;
        }
        if (isLandProvider(id)) {
            visit(id, *props);
        }
    } while (db->seek(plat::SeekType::Current, 1));
}

// What the import step reads out of a validated file, ready to be stored.
struct DeliveredRecords {
    DWORD version = 0;                                        // the file's
    std::vector<std::pair<CONN_ELEM, ParsedRecord>> records;  // the typed data records, in file order
    std::vector<ParsedRecord> mailPresets;
    std::vector<OVERRIDE> overrides;
    std::optional<CURRENT_SELECTION> selection;  // made by this import
};

// The import step: reads the records of a validated file and decides the
// selection: the stored one with the first land provider the file delivers
// and the device does not have yet. False when a record cannot be read.
bool readDelivered(PalmConnectionFile& file, ImportReport& report, DeliveredRecords& delivered) {
    delivered.version = file.header().version;
    // Only their ids: which land providers the device has already.
    std::unordered_set<DWORD> landIds;
    forEachLandProvider({recordLayout(ELEM_ISP)->keyPropId}, 0, report, ImportStep::Import,
                        [&](DWORD id, const std::vector<plat::Property>&) { landIds.insert(id); });
    std::optional<std::optional<CURRENT_SELECTION>> storedSelection;  // read once, when needed
    auto readStoredSelection = [&]() -> const std::optional<CURRENT_SELECTION>& {
        if (!storedSelection) {
            CURRENT_SELECTION current{};
            storedSelection.emplace();
            if (ReadCurrentSelection(&current)) {
                *storedSelection = current;
            }
        }
        return *storedSelection;
    };
    bool readable = true;
    bool fetched = file.forEachRecord([&](PalmConnectionFile::TypedRecord& record) {
        if (record.number % kRecordsPerProgress == 0) {
            report.progress(ImportStep::Import, record.number);
        }
        if (!record.fields) {
            BYTE typeBytes[4] = {static_cast<BYTE>(record.type >> 24), static_cast<BYTE>(record.type >> 16),
                                 static_cast<BYTE>(record.type >> 8), static_cast<BYTE>(record.type)};
            GetLog()->LogBinary(typeBytes, 4);
            readable = record.parsed;
            return readable;
        }
        auto kind = static_cast<CONN_ELEM>(recordKindOf(static_cast<FileRecordType>(record.type)));
        if (kind == ELEM_ISP) {
            DWORD id = integerField(*record.fields, 311);
            if (!delivered.selection && isLandProvider(id) && landIds.count(id) == 0 && readStoredSelection()) {
                CURRENT_SELECTION current = *readStoredSelection();
                current.ISPId = static_cast<LONG>(id);
                current.PhoneNetwork = static_cast<LONG>(id);
                current.PROTOCOLId = 1;
                delivered.selection = current;
            }
        }
        delivered.records.emplace_back(kind, std::move(*record.fields));
        return true;
    });
    auto mailPresets = file.tocRecords(TocRecordKind::MailPreset);
    auto overrides = file.tocRecords(TocRecordKind::Override);
    if (!fetched || !readable || !mailPresets || !overrides) {
        return false;
    }
    report.progress(ImportStep::Import, static_cast<DWORD>(delivered.records.size()));
    delivered.mailPresets = std::move(*mailPresets);
    for (const auto& fields : *overrides) {
        OVERRIDE over{};
        if (!recordFromFields(ELEM_OVERRIDE, fields, &over)) {
            return false;
        }
        delivered.overrides.push_back(over);
    }
    return true;
}

}  // namespace

BOOL CQVRDatabase::ResetDBsFromPDB(const WCHAR* pdbPath) { return ResetDBsFromPDB(pdbPath, *m_notices); }

BOOL CQVRDatabase::ResetDBsFromPDB(const WCHAR* pdbPath, ImportReport& report) {
    LogScope scope(u"CQVRDatabase::ResetDBsFromPDB");
    GetLog()->LogPrintf(u"pdbPath = %s", pdbPath ? pdbPath : u"");

    // Validate: the whole file is read once before anything is changed: a
    // file the import cannot take whole leaves the database as it was.
    report.stepStarted(ImportStep::Validate);
    report.progress(ImportStep::Validate, 0);
    if (!pdbPath) {
        plat::setLastError(plat::kErrInvalidParameter);
        return FALSE;
    }
    PalmConnectionFile file;
    if (DWORD error = file.open(pdbPath)) {
        return reportFailure(report, ImportStep::Validate, ImportFailure::CannotOpen, error);
    }
    if (!file.readHeader()) {
        return reportFailure(report, ImportStep::Validate, ImportFailure::Damaged, plat::kErrInvalidData);
    }
    if (auto problem = file.validate(); problem != PalmConnectionFile::Problem::None) {
        GetLog()->LogPrintf(u"not a connection database: %s", problemText(problem));
        return reportFailure(report, ImportStep::Validate, ImportFailure::Damaged, plat::kErrInvalidData);
    }

    // Import: the records into memory, and the selection they make.
    report.stepStarted(ImportStep::Import);
    DeliveredRecords delivered;
    if (!readDelivered(file, report, delivered)) {
        return reportFailure(report, ImportStep::Import, ImportFailure::RecordUnreadable, plat::kErrInvalidData);
    }

    // Stage: everything is written in one transaction. Nothing in it calls
    // the report: no message box or waiting message runs while the store is
    // held.
    bool staged =
        runImportStage(report, u"import not stored", [&](plat::Transaction& transaction, StagedSettings& settings) {
            // The records are written in bulk: the look-up orders are indexed
            // once, when the transaction commits (deferred once the databases,
            // and so their orders, exist).
            if (!CreateDB(ELEM_ALL, delivered.version) || !transaction.deferLaterOrderIndexes()) {
                return false;
            }
            Reset();
            if (!CreateDB(ELEM_ALL, delivered.version)) {
                return false;
            }
            // One handle per kind for the whole import: inside this transaction
            // nobody else can delete or re-create a database.
            KindHandles::Unchecked unchecked(*m_handles);
            // The delivered kinds start empty here: a record whose key an earlier
            // record of the file had is found in memory instead of with a seek.
            for (CONN_ELEM kind :
                 {ELEM_PHONE, ELEM_COUNTRY, ELEM_ISP, ELEM_CONN_TYPE, ELEM_PROTOCOL, ELEM_ROAMING, ELEM_PROXY_SERVER}) {
                m_handles->trackAddedKeys(kind);
            }
            const uint16_t ispKey = recordLayout(ELEM_ISP)->keyPropId;
            const DWORD ispVersion =
                m_handles->get(ELEM_ISP, ispKey) ? m_handles->version(ELEM_ISP, ispKey) : kNoVersion;
            for (auto& [kind, fields] : delivered.records) {
                if (!addDelivered(*m_handles, kind, fields, ispVersion)) {
                    return false;
                }
            }
            for (const auto& fields : delivered.mailPresets) {
                if (!addRecord(*this, ELEM_EMAIL, fields)) {
                    return false;
                }
            }
            GetLog()->LogPrintf(u"after EmailWiz Data");
            for (const OVERRIDE& over : delivered.overrides) {
                if (!mergeOverride(*this, over)) {
                    return false;
                }
            }
            GetLog()->LogPrintf(u"after Overrides");
            // The settings this import makes, staged with its records.
            if (delivered.selection) {
                settings.selection(*delivered.selection);
            }
            if (!IsBraktonBuild()) {
                PROXY_SERVER proxy{};
                if (GetProxyServer(&proxy, 0, TRUE)) {
                    settings.proxyHost(proxy.host, kImportedProxyPort);
                }
            }
            return true;
        });
    if (!staged) {
        return FALSE;
    }

    // Hand over: the settings to the registry, the selection to the dial-up
    // entry.
    StagedSettings::runCommitHook();
    report.stepStarted(ImportStep::HandOver);
    // Settings that cannot be written stay staged for the next start; the
    // import is not complete until they are.
    BOOL result = TRUE;
    if (!StagedSettings::applyStored()) {
        result = reportFailure(report, ImportStep::HandOver, ImportFailure::SettingsNotApplied, plat::lastError());
    }
    if (delivered.selection) {
        DWORD status = rebuildConnection(*this, *delivered.selection);
        if (status == 0) {
            GetLog()->LogPrintf(u"setQVRConnection success");
        } else {
            GetLog()->LogPrintf(u"setQVRConnection failed. Error = %d", static_cast<int>(status));
            result = reportFailure(report, ImportStep::HandOver, ImportFailure::HandOverFailed, status);
        }
    }
    return result;
}
