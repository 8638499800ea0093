#include "platform/registry/RegistryCache.h"

#include <atomic>
#include <mutex>

#include "platform/fs/DeviceRoot.h"
#include "platform/registry/RegistryDatabase.h"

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
    const std::optional<int64_t> otherWrites = s.dataVersion();
    if (!otherWrites) {
        return std::nullopt;
    }
    RegistryVersion version;
    version.root = g_rootsLeft.load();
    version.otherWrites = *otherWrites;
    version.ownWrites = s.totalChanges();
    return version;
}

}  // namespace plat
