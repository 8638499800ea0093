/*
 * Reads the key on first use and caches it under a mutex until a reset of the device root drops
 * it, after which the next call reads it again.
 */
#include "core/services/ScrambleKey.h"

#include <cstring>
#include <mutex>
#include <optional>

#include "platform/fs/DeviceRoot.h"
#include "platform/registry/RegistryKey.h"

namespace Decrypt {

namespace {

std::mutex g_keyLock;
std::optional<ScrambleKeyBytes> g_key;
std::once_flag g_hookOnce;

void forgetKey() {
    std::lock_guard<std::mutex> guard(g_keyLock);
    g_key.reset();
}

ScrambleKeyBytes readKey() {
    ScrambleKeyBytes key = kDefaultScrambleKey;
    auto reg = plat::RegistryKey::open(plat::Hive::LocalMachine, u"Software\\Velmora");
    if (!reg) {
        return key;
    }
    plat::RegValue value;
    // If the query fails or the value does not fit, key keeps the default it started with.
    if (reg->query(kScrambleKeyValueName, &value, key.size()) == 0 && value.type == plat::kRegBinary &&
        value.data.size() == key.size()) {
        std::memcpy(key.data(), value.data.data(), key.size());
    }
    return key;
}

}  // namespace

const ScrambleKeyBytes& scrambleKey() {
    // Registered before the first key is cached, so there is no cached key without a hook to drop
    // it.
    std::call_once(g_hookOnce, [] { plat::DeviceRoot::addResetHook(&forgetKey); });
    std::lock_guard<std::mutex> guard(g_keyLock);
    if (!g_key) {
        g_key = readKey();
    }
    return *g_key;
}

}  // namespace Decrypt
