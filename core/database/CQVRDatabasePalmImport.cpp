// CQVRDatabase's Palm-format import: ResetDBsFromPDB, GetLandISPs and the
// Load family.

#include <string>
#include <unordered_set>

#include "core/database/CQVRDatabase.h"
#include "core/database/DialUpEntryHandOver.h"
#include "core/database/KindHandles.h"
#include "core/database/LookupKeys.h"
#include "core/database/PalmConnectionFile.h"
#include "core/database/RecordAccess.h"
#include "core/database/RecordLayout.h"
#include "core/database/StagedSettings.h"
#include "core/services/InstallerSwitches.h"
#include "core/services/Language.h"
#include "core/services/Log.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/Error.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageBox.h"

using namespace velmora::palm;

namespace {

constexpr char16_t kCaption[] = u"Velmora";
constexpr UINT IDS_PDB_CANNOT_OPEN = 73;
constexpr UINT IDS_PDB_DAMAGED = 74;
constexpr DWORD kFirstLandProvider = 1001;
constexpr DWORD kLastLandProvider = 3999;
constexpr WORD kImportedProxyPort = 8001;
// The import serves one waiting window message per this many records: often
// enough for the window to stay responsive, rarely enough to cost nothing.
constexpr DWORD kRecordsPerMessage = 16;
// The provider fields a version-0 database does not carry.
constexpr uint16_t kCarried327 = 327;
constexpr uint16_t kCarried328 = 328;

bool isLandProvider(DWORD id) { return id >= kFirstLandProvider && id <= kLastLandProvider; }

// Shows why the file is not imported; the caller's last error then says it
// too (the file's own error, or a damaged file).
void showImportMessage(UINT stringId, DWORD error) {
    std::u16string format = LoadLocalString(stringId);
    plat::ui::messageBox(plat::formatWide(format.c_str(), static_cast<int>(error)), kCaption,
                         plat::ui::MB_OK | plat::ui::MB_ICONEXCLAMATION);
    plat::setLastError(error != 0 ? error : static_cast<DWORD>(plat::kErrInvalidData));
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

template <class Record>
BOOL loadRecord(const char16_t* member, std::span<const FieldSpec> specs, CONN_ELEM kind, Record* record,
                const BYTE* start, DWORD length) {
    if (!start) {
        plat::ui::messageBox(std::u16string(u"start is NULL in ") + member, kCaption, plat::ui::MB_OK);
        return FALSE;
    }
    auto fields = PalmConnectionFile::parseFields(specs, kind, start, length);
    return record && fields && recordFromFields(kind, *fields, record) ? TRUE : FALSE;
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
            if (p.id == kCarried327 || p.id == kCarried328) {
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
template <class Visit>
void forEachLandProvider(const std::vector<uint16_t>& wanted, size_t idAt, Visit&& visit) {
    // One pass over one handle in record order: reading record i by number
    // would walk the order from its start for every record.
    const RecordLayout& layout = *recordLayout(ELEM_ISP);
    auto db = plat::PropertyDatabase::open(layout.databaseName, layout.keyPropId);
    if (!db || !db->seek(plat::SeekType::Beginning, 0)) {
        return;
    }
    // The order is the provider id's: the land providers are one range of it.
    do {
        plat::ui::pumpOneMessage();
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

}  // namespace

void CQVRDatabase::GetLandISPs(std::vector<ISP>& landIsps) {
    landIsps.clear();
    const RecordLayout& layout = *recordLayout(ELEM_ISP);
    const size_t idAt = static_cast<size_t>(findField(layout, layout.keyPropId) - layout.fields.data());
    forEachLandProvider(fieldIdsOf(layout), idAt, [&](DWORD, const std::vector<plat::Property>& props) {
        ISP isp{};
        if (recordFromProperties(layout, props, &isp)) {
            unscrambleRecord(layout, &isp);
            landIsps.push_back(isp);
        }
    });
}

BOOL CQVRDatabase::ResetDBsFromPDB(const WCHAR* pdbPath) {
    LogScope scope(u"CQVRDatabase::ResetDBsFromPDB");
    GetLog()->LogPrintf(u"pdbPath = %s", pdbPath ? pdbPath : u"");
    plat::ui::pumpOneMessage();
    if (!pdbPath) {
        return FALSE;
    }

    PalmConnectionFile file;
    if (DWORD error = file.open(pdbPath)) {
        showImportMessage(IDS_PDB_CANNOT_OPEN, error);
        return FALSE;
    }
    if (!file.readHeader()) {
        showImportMessage(IDS_PDB_DAMAGED, 0);
        return FALSE;
    }
    // The whole file is read once before anything is changed: a file the
    // import cannot take whole leaves the database as it was.
    if (auto problem = file.validate(); problem != PalmConnectionFile::Problem::None) {
        GetLog()->LogPrintf(u"not a connection database: %s", problemText(problem));
        showImportMessage(IDS_PDB_DAMAGED, 0);
        return FALSE;
    }

    // Only their ids: which land providers the device has already.
    std::unordered_set<DWORD> landIds;
    forEachLandProvider({recordLayout(ELEM_ISP)->keyPropId}, 0,
                        [&](DWORD id, const std::vector<plat::Property>&) { landIds.insert(id); });
    auto alreadyOnDevice = [&](DWORD id) { return landIds.count(id) != 0; };

    DWORD version = file.header().version;
    std::optional<CURRENT_SELECTION> selection;  // made by this import
    {
        plat::Transaction transaction;
        if (!transaction.isOpen()) {
            // Another writer held the store for the whole busy time-out.
            GetLog()->LogPrintf(u"import not stored: %lu", static_cast<unsigned long>(plat::lastError()));
            return FALSE;
        }
        // The records are written in bulk: the look-up orders are indexed
        // once, when the transaction commits (deferred once the databases,
        // and so their orders, exist).
        if (!CreateDB(ELEM_ALL, version) || !transaction.deferLaterOrderIndexes()) {
            return FALSE;
        }
        Reset();
        if (!CreateDB(ELEM_ALL, version)) {
            return FALSE;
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
        const DWORD ispVersion = m_handles->get(ELEM_ISP, ispKey) ? m_handles->version(ELEM_ISP, ispKey) : kNoVersion;
        // The selection as stored, read once: the import changes it only
        // after its commit.
        std::optional<std::optional<CURRENT_SELECTION>> storedSelection;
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
        bool stored = true;
        file.forEachRecord([&](PalmConnectionFile::TypedRecord& record) {
            if (record.number % kRecordsPerMessage == 0) {
                plat::ui::pumpOneMessage();
            }
            if (!record.fields) {
                BYTE typeBytes[4] = {static_cast<BYTE>(record.type >> 24), static_cast<BYTE>(record.type >> 16),
                                     static_cast<BYTE>(record.type >> 8), static_cast<BYTE>(record.type)};
                GetLog()->LogBinary(typeBytes, 4);
                stored = record.parsed;
                return stored;
            }
            auto kind = static_cast<CONN_ELEM>(recordKindOf(static_cast<FileRecordType>(record.type)));
            if (kind == ELEM_ISP) {
                DWORD id = integerField(*record.fields, 311);
                if (!selection && isLandProvider(id) && !alreadyOnDevice(id) && readStoredSelection()) {
                    CURRENT_SELECTION current = *readStoredSelection();
                    current.ISPId = static_cast<LONG>(id);
                    current.PhoneNetwork = static_cast<LONG>(id);
                    current.PROTOCOLId = 1;
                    selection = current;
                }
            }
            stored = addDelivered(*m_handles, kind, *record.fields, ispVersion);
            return stored;
        });
        auto mailPresets = file.tocRecords(TocRecordKind::MailPreset);
        for (const auto& fields : mailPresets ? *mailPresets : std::vector<ParsedRecord>{}) {
            plat::ui::pumpOneMessage();
            stored = stored && addRecord(*this, ELEM_EMAIL, fields);
        }
        GetLog()->LogPrintf(u"after EmailWiz Data");
        auto overrides = file.tocRecords(TocRecordKind::Override);
        for (const auto& fields : overrides ? *overrides : std::vector<ParsedRecord>{}) {
            OVERRIDE delivered{};
            stored = stored && recordFromFields(ELEM_OVERRIDE, fields, &delivered) && mergeOverride(*this, delivered);
        }
        GetLog()->LogPrintf(u"after Overrides");
        // The settings this import makes, staged with its records.
        StagedSettings settings;
        if (selection) {
            settings.selection(*selection);
        }
        if (stored && !IsBraktonBuild()) {
            PROXY_SERVER proxy{};
            if (GetProxyServer(&proxy, 0, TRUE)) {
                settings.proxyHost(proxy.host, kImportedProxyPort);
            }
        }
        if (!stored || !mailPresets || !overrides || !settings.store() || !transaction.commit()) {
            GetLog()->LogPrintf(u"import not stored: %lu", static_cast<unsigned long>(plat::lastError()));
            selection.reset();
            return FALSE;
        }
    }
    StagedSettings::runCommitHook();
    // Settings that cannot be written stay staged for the next start; the
    // import is not complete until they are.
    BOOL result = StagedSettings::applyStored() ? TRUE : FALSE;
    if (selection) {
        DWORD status = rebuildConnection(*this, *selection);
        if (status == 0) {
            GetLog()->LogPrintf(u"setQVRConnection success");
        } else {
            GetLog()->LogPrintf(u"setQVRConnection failed. Error = %d", static_cast<int>(status));
            result = FALSE;
        }
    }
    return result;
}

BOOL CQVRDatabase::LoadPhone(PHONE* record, const BYTE* start, DWORD length) {
    return loadRecord(u"LoadPhone", fieldsOf(FileRecordType::Phone), ELEM_PHONE, record, start, length);
}
BOOL CQVRDatabase::LoadCountry(COUNTRY* record, const BYTE* start, DWORD length) {
    return loadRecord(u"LoadCountry", fieldsOf(FileRecordType::Country), ELEM_COUNTRY, record, start, length);
}
BOOL CQVRDatabase::LoadISP(ISP* record, const BYTE* start, DWORD length) {
    return loadRecord(u"LoadISP", fieldsOf(FileRecordType::Isp), ELEM_ISP, record, start, length);
}
BOOL CQVRDatabase::LoadConnection(CONN_TYPE* record, const BYTE* start, DWORD length) {
    return loadRecord(u"LoadConnection", fieldsOf(FileRecordType::ConnType), ELEM_CONN_TYPE, record, start, length);
}
BOOL CQVRDatabase::LoadProtocol(PROTOCOL* record, const BYTE* start, DWORD length) {
    return loadRecord(u"LoadProtocol", fieldsOf(FileRecordType::Protocol), ELEM_PROTOCOL, record, start, length);
}
BOOL CQVRDatabase::LoadRoaming(ROAMING* record, const BYTE* start, DWORD length) {
    return loadRecord(u"LoadRoaming", fieldsOf(FileRecordType::Roaming), ELEM_ROAMING, record, start, length);
}
BOOL CQVRDatabase::LoadProxyServer(PROXY_SERVER* record, const BYTE* start, DWORD length) {
    return loadRecord(u"LoadProxyServer", fieldsOf(FileRecordType::ProxyServer), ELEM_PROXY_SERVER, record, start,
                      length);
}
BOOL CQVRDatabase::LoadOverride(OVERRIDE* record, const BYTE* start, DWORD length) {
    return loadRecord(u"LoadOverride", fieldsOf(TocRecordKind::Override), ELEM_OVERRIDE, record, start, length);
}
BOOL CQVRDatabase::LoadEMail(EMAIL* record, const BYTE* start, DWORD length) {
    return loadRecord(u"LoadEMail", fieldsOf(TocRecordKind::MailPreset), ELEM_EMAIL, record, start, length);
}
