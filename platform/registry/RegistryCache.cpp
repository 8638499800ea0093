#include "platform/registry/RegistryCache.h"

#include <sqlite3.h>

#include <atomic>
#include <mutex>

#include "platform/fs/DeviceRoot.h"
#include "platform/registry/RegistryDatabase.h"
#include "platform/sqlite/Statement.h"

namespace plat {

namespace {

std::atomic<uint64_t> g_rootsLeft{0};
std::once_flag g_watchRoot;

void rootChanged() { ++g_rootsLeft; }

}  // namespace

std::optional<RegistryVersion> currentRegistryVersion() {
    std::call_once(g_watchRoot, [] { DeviceRoot::addResetHook(&rootChanged); });
    auto s = RegistryDatabase::session();
    if (!s.db()) {
        return std::nullopt;
    }
    // data_version changes with every commit of another connection, that is
    // of another process; this connection's own writes are counted apart.
    Statement q(s.db(), "PRAGMA data_version");
    if (q.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    RegistryVersion version;
    version.root = g_rootsLeft.load();
    version.otherWrites = q.integer(0);
    version.ownWrites = s.totalChanges();
    return version;
}

}  // namespace plat
