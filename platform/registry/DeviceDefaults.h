#pragma once
// What the registry of a new device holds before any program runs: the
// dialling locations of the control panel (HKCU\ControlPanel\Dial with its
// Locations "Home" and "Work", HighLocID and CurrentLoc). Written once, when
// the device's registry is made.

#include <cstdint>
#include <vector>

#include "platform/Types.h"
#include "platform/registry/RegistryKey.h"
#include "platform/sqlite/Database.h"

namespace plat {

struct DefaultRegistryValue {
    Hive hive;
    const char16_t* keyPath;
    const char16_t* name;
    DWORD type;
    std::vector<uint8_t> data;
};

const std::vector<DefaultRegistryValue>& deviceRegistryDefaults();

// Writes the defaults into a registry database whose tables were just made,
// inside the caller's transaction; an SQLite result code.
int writeDeviceRegistryDefaults(sqlite::Database& db);

}  // namespace plat
