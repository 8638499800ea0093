#pragma once
// How the Palm-format import has the suite's dial-up entry rebuilt when it
// selected a newly delivered land provider: it hands the records of the new
// selection to the entry builder (setQVRConnection) and gets its status back
// (0 = built).
//
// The records go to setQVRConnection (the dial-up entry builder); another
// builder with its signature can be installed with setDialUpEntryBuilder.
// Every hand-over is also recorded (lastDialUpHandOver).

#include <optional>

#include "core/database/ConnectionRecords.h"
#include "platform/Types.h"

using DialUpEntryBuilder = DWORD (*)(const CONN_TYPE* connType, ISP* isp, PHONE* phone, COUNTRY* country,
                                     PROTOCOL* protocol, BOOL plugAndPlay, const WCHAR* simPin);

// Installs a builder in place of setQVRConnection (null: setQVRConnection
// again); returns the previous one.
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

// Hands the records over (null for a missing one); the builder's status.
DWORD handOverDialUpEntry(CONN_TYPE* connType, ISP* isp, PHONE* phone, COUNTRY* country, PROTOCOL* protocol);

// The last hand-over of this process, if any; cleared by clearDialUpHandOver.
std::optional<DialUpHandOver> lastDialUpHandOver();
void clearDialUpHandOver();
