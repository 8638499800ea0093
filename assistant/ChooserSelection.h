#pragma once
// chooser's reader and writer of the current selection under
// HKLM\SOFTWARE\Velmora\Connection. The record is CURRENT_SELECTION, of
// which chooser uses the first seven longs (ISP, phone, connection type,
// country, SIM, protocol, autodetect); it leaves the eighth at 0 and never
// reads or writes PhoneNetwork.

#include "core/settings/ConnectionSettings.h"
#include "platform/Types.h"

// Zeroes the record, then reads ISPId, PHONEId, COUNTRYId and CONN_TYPEId
// (FALSE at the first that is missing, the rest unread), and SIMId (missing:
// the ISP id), PROTOCOLId (missing: 0) and AUTODETECT (missing: 1).
BOOL ReadSelection(CURRENT_SELECTION* selection);

// Writes ISPId, PHONEId, COUNTRYId, CONN_TYPEId, SIMId, PROTOCOLId and
// AUTODETECT, stopping at the first write that fails; FALSE when the key
// cannot be made or a value was not written.
BOOL WriteSelection(const CURRENT_SELECTION* selection);
