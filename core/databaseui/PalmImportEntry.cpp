/*
 * Imports a Palm-format file through a database object that reports to message boxes, after a
 * check that applies to corporate builds only.
 */
#include "core/databaseui/PalmImportEntry.h"

#include "core/database/CQVRDatabase.h"
#include "core/database/ImportReport.h"
#include "core/databaseui/DatabaseMessages.h"
#include "core/services/InstallerSwitches.h"
#include "core/services/Log.h"
#include "platform/Error.h"

extern "C" BOOL ResetDBsFromPDB(const WCHAR* pdbPath) {
    GetLog()->LogPrintf(u"Before call to db.ResetDBsFromPDB");
    DatabaseMessages messages;
    // Checked before the database object is made, so a refused update never reaches the import.
    if (IsCorpBuild() && !CQVRDatabase::IsDatabaseExisting(ELEM_ALL)) {
        reportImportFailure(messages, ImportStep::Validate, ImportFailure::NoDatabase, plat::kErrFileNotFound);
        return FALSE;
    }
    CQVRDatabase db(messages);
    return db.ResetDBsFromPDB(pdbPath);
}
