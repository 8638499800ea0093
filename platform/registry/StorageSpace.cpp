/*
 * Gives the free bytes as the registry's DWORD when it can be read, else as available blocks times
 * fragment size, or 0 when statvfs fails.
 */
#include "platform/registry/StorageSpace.h"

#include <sys/statvfs.h>

#include "platform/fs/DeviceRoot.h"
#include "platform/registry/RegistryKey.h"

namespace plat {

uint64_t freeStorageSpace() {
    if (auto key = RegistryKey::open(Hive::LocalMachine, u"System\\Device")) {
        if (auto configured = key->getDword(u"FreeStorage"))
            return *configured;
    }
    struct statvfs info {};
    if (::statvfs(DeviceRoot::filesDir().c_str(), &info) != 0)
        return 0;
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace plat
