/*
 * Reads and writes the SIM PIN as a protected registry value, opening the key for each call and
 * keeping no copy in memory.
 */
#include "core/connection/link/StoredPin.h"

#include "platform/registry/RegistryKey.h"
#include "platform/registry/SecretValue.h"

namespace {

constexpr char16_t kConnectionKey[] = u"SOFTWARE\\Velmora\\Connection";

}  // namespace

BOOL LoadSavedPin(std::u16string* pin) {
    auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, kConnectionKey);
    if (!key)
        return FALSE;
    // *pin is written only after a successful read, so the caller's text survives a failure.
    std::optional<std::u16string> value = plat::readSecretString(*key, u"SimPIN", 20);
    if (!value)
        return FALSE;
    *pin = *value;
    return TRUE;
}

BOOL SavePin(const std::u16string& pin) {
    auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, kConnectionKey);
    if (!key)
        return FALSE;
    return plat::writeSecretString(*key, u"SimPIN", pin) == 0 ? TRUE : FALSE;
}
