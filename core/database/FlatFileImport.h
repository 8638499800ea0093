#pragma once
// Loads an export file (FlatFileFormat.h) into the connection database, and
// tells a corporate export from a plain one.
//
// The import runs the steps of ImportReport.h: it reads and checks the whole
// file, reads the wanted records into memory, then writes the databases and
// stages the settings in one transaction, and applies the settings after the
// commit: a file that is not a complete export file leaves the database as it
// was. Sections are read to the end of the file and
// dispatched by their id. The overrides are taken only with overrides exactly
// 1, the corporate sections (administrator's lists, VPN, security, WINS, user
// level, logo) only with corporate exactly 1. The logo is written into the
// suite's own folder as "CorpLogo.bmp" and the logo record is pointed there; a
// path in the file never chooses where a file is written.

#include <cstdint>
#include <string>

#include "platform/Types.h"

class ImportReport;

// The largest export file the import reads (64 MB): a larger file is refused
// before it is read.
inline constexpr uint64_t kMaxExportFileBytes = 64ull * 1024 * 1024;

// 1 when the file was imported; 0 with the last error set when the path is
// null, the file cannot be read or is larger than kMaxExportFileBytes, is not
// a complete export file (or, for a corporate import, not a corporate one),
// the databases cannot be written, or the settings cannot be applied (they
// stay staged). The exported form shows nothing; the other tells `report`
// its steps, progress and failures, never while its transaction is open.
extern "C" int MakeDatabaseFromFlatFile(const WCHAR* path, int withOverrides, int corporate);
int MakeDatabaseFromFlatFile(const WCHAR* path, int withOverrides, int corporate, ImportReport& report);

// Sets *type to -1, then to the file's user level when it carries one (a
// corporate export). 0 when the path is null, the file cannot be read (or is
// larger than kMaxExportFileBytes) or a
// section id is not one of the format's; 1 otherwise. Changes nothing.
extern "C" int GetImportingDBType(const WCHAR* path, LONG* type);

// Where a corporate import puts the logo: the folder of the running program
// and the suite's file name for it.
std::u16string corporateLogoPath();
