#pragma once
// How the Palm-format import has the suite's dial-up entry rebuilt when it
// selected a newly delivered land provider: it hands the records of the new
// selection to the dial-up entry builder and gets its status back (0 = built).
//
// The database does not know how the entry is built: the connection side
// registers its builder (setQVRConnection) when QVR_DLL is loaded, so every
// program and test that links or loads QVR_DLL hands over to it. Tests may
// install another builder with the same signature. Every hand-over is also
// recorded (lastDialUpHandOver). All functions may be called from any thread;
// one lock guards the builder and the record.

#include <optional>

#include "core/database/ConnectionRecords.h"
#include "platform/Types.h"

using DialUpEntryBuilder = DWORD (*)(const CONN_TYPE* connType, ISP* isp, PHONE* phone, COUNTRY* country,
                                     PROTOCOL* protocol, BOOL plugAndPlay, const WCHAR* simPin);

// Installs the builder the hand-over calls (null: none); returns the previous one.
DialUpEntryBuilder setDialUpEntryBuilder(DialUpEntryBuilder builder);

// The records of one hand-over; a record the selection names but the database
// lacks is absent.
struct DialUpHandOver {
    std::optional<CONN_TYPE> connType;
    std::optional<ISP> isp;
    std::optional<PHONE> phone;
    std::optional<COUNTRY> country;
    std::optional<PROTOCOL> protocol;
};

// Hands the records over (null for a missing one); the builder's status, or
// kErrNotSupported (logged) when no builder is installed.
DWORD handOverDialUpEntry(CONN_TYPE* connType, ISP* isp, PHONE* phone, COUNTRY* country, PROTOCOL* protocol);

// The last hand-over of this process, if any; cleared by clearDialUpHandOver.
std::optional<DialUpHandOver> lastDialUpHandOver();
void clearDialUpHandOver();
