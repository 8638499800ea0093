/*
 * Lets C callers start an import of the file at pdbPath; a corporate build without a database
 * shows a message and returns FALSE before any database object is created.
 */
#include "core/database/PalmImportEntry.h"

#include "core/database/CQVRDatabase.h"
#include "core/services/InstallerSwitches.h"
#include "core/services/Log.h"
#include "platform/ui/MessageBox.h"

extern "C" BOOL ResetDBsFromPDB(const WCHAR* pdbPath) {
    GetLog()->LogPrintf(u"Before call to db.ResetDBsFromPDB");
    if (IsCorpBuild() && !CQVRDatabase::IsDatabaseExisting(ELEM_ALL)) {
        plat::ui::messageBox(u"Corporate Database does not exist, to make an update via ActiveSync.", u"Velmora",
                             plat::ui::MB_OK);
        return FALSE;
    }
    CQVRDatabase db;
    return db.ResetDBsFromPDB(pdbPath);
}
