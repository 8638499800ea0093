#pragma once
// The device's SIM manager: a session on the SIM card of the radio and reads
// of its elementary files by file id. The card is the one scripted in
// <root>/system/sim.conf (SimCard.h). Results are 0 or an error code.

#include "platform/Types.h"

namespace plat::sim {

using HSIM = uint32_t;

// How a file is read: a transparent file as a whole from its start; the
// record-structured kinds are not offered by this SIM manager.
inline constexpr DWORD SIM_RECORDTYPE_TRANSPARENT = 1;

// The SIM's IMSI file.
inline constexpr DWORD kEfImsi = 0x6F07;

enum : LONG {
    SIM_E_NOSIM = LONG(0x80E10001),         // no SIM card in the radio
    SIM_E_FILENOTFOUND = LONG(0x80E10002),  // the SIM has no file of that id
    SIM_E_BADHANDLE = LONG(0x80E10003),     // not an open SIM manager session
    SIM_E_BADPARAM = LONG(0x80E10004),      // a missing pointer, an unknown record type
};

class SimManager {
public:
    // Opens a session; flags are kept for the caller's sake and unused.
    static LONG initialize(DWORD flags, HSIM* sim);
    static LONG deinitialize(HSIM sim);
    // Reads file `fileId`: with SIM_RECORDTYPE_TRANSPARENT the first `size`
    // bytes (fewer when the file is shorter); `recordIndex` is unused for it.
    // `bytesRead` gets how many bytes were copied.
    static LONG readRecord(HSIM sim, DWORD fileId, DWORD recordType, DWORD recordIndex, BYTE* buffer, DWORD size,
                           DWORD* bytesRead);
};

}  // namespace plat::sim
