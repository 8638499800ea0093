/*
 * Decides the export state from a fresh count, an unavailable one meaning FALSE.
 */
#include "assistant/MainFrameActions.h"

#include "core/database/CQVRDatabase.h"

BOOL ExportWanted() {
    CQVRDatabase db;
    WORD count = db.GetRecordCount(ELEM_OVERRIDE);
    return count != 0 && count != CQVRDatabase::kCountUnavailable ? TRUE : FALSE;
}
