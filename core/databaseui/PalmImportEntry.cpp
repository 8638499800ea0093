#include "core/database/PalmImportEntry.h"

#include "core/database/CQVRDatabase.h"
#include "core/database/ImportReport.h"
#include "core/database/PalmImportMessages.h"
#include "core/services/InstallerSwitches.h"
#include "core/services/Log.h"
#include "platform/Error.h"

extern "C" BOOL ResetDBsFromPDB(const WCHAR* pdbPath) {
    GetLog()->LogPrintf(u"Before call to db.ResetDBsFromPDB");
    PalmImportMessages messages;
    if (IsCorpBuild() && !CQVRDatabase::IsDatabaseExisting(ELEM_ALL)) {
        reportImportFailure(messages, ImportStep::Validate, ImportFailure::NoDatabase, plat::kErrFileNotFound);
        return FALSE;
    }
    CQVRDatabase db;
    return db.ResetDBsFromPDB(pdbPath, messages);
}
