#pragma once
// The dial-up connections of the device, visible to every process: a small
// table in <root>/system/ras/connections, changed under a file lock. Each row
// belongs to the process that dialled it; rows of processes that have ended
// count as gone.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ras/RasTypes.h"

namespace plat::ras {

struct RasConnectionRow {
    HRASCONN handle = 0;
    uint32_t ownerPid = 0;
    DWORD state = RASCS_OpenPort;
    DWORD error = 0;
    bool hangUpRequested = false;
    std::u16string entryName;
    std::u16string deviceName;
};

class RasConnectionTable {
public:
    // Runs `change` on the rows under the lock and writes them back; rows of
    // ended processes are dropped first. Returns false when the table cannot be used.
    static bool update(const std::function<void(std::vector<RasConnectionRow>&, HRASCONN& nextHandle)>& change);
    static std::vector<RasConnectionRow> rows();
    static std::optional<RasConnectionRow> find(HRASCONN handle);
    // Adds a row for this process and returns its new handle (0 on failure).
    static HRASCONN add(const std::u16string& entryName, const std::u16string& deviceName);
    static void setState(HRASCONN handle, DWORD state, DWORD error);
    static void requestHangUp(HRASCONN handle);
    static void remove(HRASCONN handle);
};

}  // namespace plat::ras
