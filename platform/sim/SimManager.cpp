/*
 * Hands out session handles and serves file reads on them. Open handles live in a mutex-guarded
 * set, but the card is loaded anew by both initialize() and readRecord(), so a changed sim.conf
 * takes effect within an open session. A handle works from initialize() until deinitialize().
 */
#include "platform/sim/SimManager.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/sim/SimCard.h"

namespace plat::sim {

namespace {

struct Sessions {
    std::mutex mutex;
    HSIM next = 1;
    std::set<HSIM> open;
};

Sessions& sessions() {
    static Sessions s;
    return s;
}

bool isOpen(HSIM sim) {
    std::lock_guard<std::mutex> lock(sessions().mutex);
    return sessions().open.count(sim) != 0;
}

}  // namespace

LONG SimManager::initialize(DWORD, HSIM* sim) {
    if (!sim)
        return SIM_E_BADPARAM;
    SimCard card = SimCard::load();
    // Checked before presence, so a scripted init-error wins even when present=0.
    if (card.initError != 0)
        return card.initError;
    if (!card.present)
        return SIM_E_NOSIM;
    std::lock_guard<std::mutex> lock(sessions().mutex);
    HSIM handle = sessions().next++;
    sessions().open.insert(handle);
    *sim = handle;
    return 0;
}

LONG SimManager::deinitialize(HSIM sim) {
    std::lock_guard<std::mutex> lock(sessions().mutex);
    return sessions().open.erase(sim) ? 0 : SIM_E_BADHANDLE;
}

LONG SimManager::readRecord(HSIM sim, DWORD fileId, DWORD recordType, DWORD, BYTE* buffer, DWORD size,
                            DWORD* bytesRead) {
    if (!isOpen(sim))
        return SIM_E_BADHANDLE;
    // Cleared ahead of the remaining checks, so a later failure reports 0 bytes; a bad handle
    // leaves it untouched.
    if (bytesRead)
        *bytesRead = 0;
    if (!buffer || recordType != SIM_RECORDTYPE_TRANSPARENT)
        return SIM_E_BADPARAM;
    SimCard card = SimCard::load();
    if (!card.present)
        return SIM_E_NOSIM;
    const SimFile* file = card.findFile(fileId);
    if (!file)
        return SIM_E_FILENOTFOUND;
    if (file->readError != 0)
        return file->readError;
    // For a 9-byte file, size 4 copies 4 bytes and size 20 copies 9; both return 0, so bytesRead
    // is what tells the caller the amount.
    DWORD n = std::min<DWORD>(size, static_cast<DWORD>(file->data.size()));
    if (n > 0)
        std::memcpy(buffer, file->data.data(), n);
    if (bytesRead)
        *bytesRead = n;
    return 0;
}

}  // namespace plat::sim
