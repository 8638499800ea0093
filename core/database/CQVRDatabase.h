#pragma once
// Access to the connection database: twelve property databases, one per
// record kind (ConnectionRecords.h). An object keeps the databases it has
// used open until it is destroyed (KindHandles.h) and notices when another
// process or object deletes or re-creates one; any number of objects may
// exist at once. An object is used by one thread at a time; a copy starts
// with no databases open.
//
// Records are addressed by record number (position in the kind's sort order)
// and found by key. Index results: kNoRecord (-2) when there is no such
// record, kNotApplicable (-1) when the operation does not apply to the kind.
// Read, find and delete operations clear g_dwLastError when they start and set
// it to the platform's error when a record cannot be fetched.
//
// What a person is to be told (a record that cannot be stored, the plain
// import's failures) and the moments to serve window messages go to the
// DatabaseNotices the object was made with (DatabaseNotices.h); an object
// made without them tells nobody. A copy tells the same notices.

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/database/ConnectionRecords.h"
#include "core/database/LastError.h"
#include "platform/Types.h"

class DatabaseNotices;
class ImportReport;
class KindHandles;

class CQVRDatabase {
public:
    static constexpr LONG kNoRecord = -2;
    static constexpr LONG kNotApplicable = -1;
    static constexpr WORD kCountUnavailable = 0xFFFF;
    static constexpr DWORD kNoVersion = 0xFFFFFFFF;

    CQVRDatabase();
    // `notices` must outlive the object and its copies.
    explicit CQVRDatabase(DatabaseNotices& notices);
    ~CQVRDatabase();
    CQVRDatabase(const CQVRDatabase& other);
    CQVRDatabase& operator=(const CQVRDatabase& other);

    // Databases as a whole.
    static BOOL IsDatabaseExisting(CONN_ELEM kind);
    BOOL CreateDB(CONN_ELEM kind, DWORD version);
    DWORD GetVersion(CONN_ELEM kind);  // kNoVersion when it cannot be read
    BOOL SetVersion(DWORD version, CONN_ELEM kind);
    WORD GetRecordCount(CONN_ELEM kind);  // kCountUnavailable when it cannot be opened
    // The whole count, also above what GetRecordCount can say; nullopt when
    // the database cannot be opened.
    std::optional<DWORD> GetFullRecordCount(CONN_ELEM kind);
    BOOL Reset();
    BOOL DeleteEMailDB();
    BOOL DeleteAppDB();
    BOOL DeleteAccessDB();
    BOOL DeleteDisableDB();
    BOOL DeleteOverrideDatabase();
    BOOL DeleteAllDBs();
    void Initialize();
    LONG GetCurrentIndex(CONN_ELEM kind);

    // Reading record i; with `unscramble` the scrambled texts come back plain.
    BOOL GetPhone(PHONE* record, LONG i, int unscramble);
    BOOL GetCountry(COUNTRY* record, LONG i, int unscramble);
    BOOL GetISP(ISP* record, LONG i, int unscramble);
    BOOL GetConnType(CONN_TYPE* record, LONG i, int unscramble);
    BOOL GetEMail(EMAIL* record, LONG i, int unscramble);
    BOOL GetProtocol(PROTOCOL* record, LONG i, int unscramble);
    BOOL GetRoaming(ROAMING* record, LONG i, int unscramble);
    BOOL GetOverride(OVERRIDE* record, LONG i, int unscramble);
    BOOL GetProxyServer(PROXY_SERVER* record, LONG i, int unscramble);
    BOOL GetApp(APP* record, LONG i, int unscramble);
    BOOL GetAccess(ACCESS* record, LONG i, int unscramble);
    BOOL GetDisable(DISABLE* record, LONG i, int unscramble);

    // Adding n records. A record whose key is present is skipped (OVERRIDE:
    // replaced; DISABLE: always added). TRUE when the database could be opened.
    BOOL AddPhone(PHONE* records, DWORD n);
    BOOL AddCountry(COUNTRY* records, DWORD n);
    BOOL AddISP(ISP* records, DWORD n);  // in a version-0 database 327 and 328 become 0, in the caller's array too
    BOOL AddConnType(CONN_TYPE* records, DWORD n);
    BOOL AddEMail(EMAIL* records, DWORD n);
    BOOL AddProtocol(PROTOCOL* records, DWORD n);
    BOOL AddRoaming(ROAMING* records, DWORD n);
    BOOL AddOverride(OVERRIDE* records, DWORD n);
    BOOL AddProxyServer(PROXY_SERVER* records, DWORD n);
    BOOL AddApp(APP* records, DWORD n);
    BOOL AddAccess(ACCESS* records, DWORD n);
    BOOL AddDisable(DISABLE* records, DWORD n);

    // Adding one record, replacing a present one with the same key. FALSE when
    // the database cannot be opened or the record cannot be stored.
    BOOL AddISP(ISP record);
    BOOL AddOverride(OVERRIDE record);
    BOOL AddApp(APP record);
    BOOL AddAccess(ACCESS record);
    BOOL AddDisable(DISABLE record);

    // Deleting record i.
    BOOL DeleteISP(DWORD i);
    BOOL DeleteOverride(DWORD i);
    BOOL DeleteApp(DWORD i);
    BOOL DeleteAccess(DWORD i);
    BOOL DeleteDisable(DWORD i);

    // Finding records.
    DWORD Find(DWORD value, CONN_ELEM kind);
    LONG FindString(std::u16string_view text, CONN_ELEM kind);
    LONG FindOverride(DWORD ispId, DWORD connKind);
    BOOL findISPWithIMSI(std::u16string_view imsi, DWORD* id, ISP* isp);
    BOOL findCountryWithIMSI(std::u16string_view imsi, DWORD* id, COUNTRY* country);
    void findISPWithIMSI(std::u16string_view imsi, std::vector<WORD>& ids);

    // The Palm-format import (CQVRDatabasePalmImport.cpp): replaces the
    // delivered databases with the file's records, merges its overrides,
    // selects a newly delivered land provider and stores the default proxy
    // server. The whole file is checked first; a file that cannot be imported
    // whole changes nothing and gives FALSE with the last error set. Its
    // steps, progress and failures go to `report` (ImportReport.h), never
    // while its transaction is open; without one, to the object's notices.
    BOOL ResetDBsFromPDB(const WCHAR* pdbPath);
    BOOL ResetDBsFromPDB(const WCHAR* pdbPath, ImportReport& report);
    // One record of a Palm-format file: its fields behind the type word, at
    // most `length` bytes. FALSE with a text told to the notices for a null
    // address, and FALSE
    // when the fields end before the record's last one.
    BOOL LoadPhone(PHONE* record, const BYTE* start, DWORD length);
    BOOL LoadCountry(COUNTRY* record, const BYTE* start, DWORD length);
    BOOL LoadISP(ISP* record, const BYTE* start, DWORD length);
    BOOL LoadConnection(CONN_TYPE* record, const BYTE* start, DWORD length);
    BOOL LoadProtocol(PROTOCOL* record, const BYTE* start, DWORD length);
    BOOL LoadRoaming(ROAMING* record, const BYTE* start, DWORD length);
    BOOL LoadProxyServer(PROXY_SERVER* record, const BYTE* start, DWORD length);
    BOOL LoadOverride(OVERRIDE* record, const BYTE* start, DWORD length);
    BOOL LoadEMail(EMAIL* record, const BYTE* start, DWORD length);

private:
    LONG m_currentIndex[kConnElemCount];
    DatabaseNotices* m_notices;
    std::unique_ptr<KindHandles> m_handles;
};
