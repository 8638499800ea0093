#pragma once
// Helpers over the device's property databases shared by the engine's
// storage modules (content store, cache index, history). Free of process-wide
// state, so the browser program compiles the same source into its own copy of
// the content store.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Types.h"
#include "platform/objectstore/PropertyDatabase.h"

namespace qvr {

// The storage modules name the property database's types without prefix.
using plat::ObjectId;
using plat::Property;
using plat::PropType;
using plat::SeekType;

// Results of DeleteDatabaseByName (the content store's numbering).
inline constexpr int kCedbOk = 0;
inline constexpr int kCedbNotFound = 7;
inline constexpr int kCedbFailed = 35;

// Deletes the first database of that type on the volume (0 = object store)
// whose name matches exactly. kCedbOk, kCedbNotFound when there is none,
// kCedbFailed when the databases cannot be listed or the deletion fails.
int DeleteDatabaseByName(plat::VolumeId volume, std::u16string_view name, DWORD type);

// Opens a database by name on the sort order of `sortPropId`; when it does not
// exist and `create` is set, creates it with `type` and `sorts` first.
std::optional<plat::PropertyDatabase> OpenDatabase(std::u16string_view name, DWORD type,
                                                   const std::vector<plat::SortOrder>& sorts, uint16_t sortPropId,
                                                   bool create);

// Opens the database of one of the engine's stores into `db`, unless it is
// open already: `name` on the order of its 32-bit key `keyPropId`; when it
// does not exist and `create` is set, creates it with `type`, sorted on the
// key first and on `moreSorts` after it. True when `db` is open afterwards.
bool OpenKeyedDatabase(std::optional<plat::PropertyDatabase>& db, std::u16string_view name, DWORD type,
                       uint16_t keyPropId, const std::vector<plat::SortOrder>& moreSorts, bool create);

// The property `id` of a record read back, when it is present and of `type`;
// nullptr otherwise (a record of the database is outside input).
const plat::Property* FindProperty(const std::vector<plat::Property>& record, uint16_t id, plat::PropType type);
// Its value as 32 bits, or `fallback` when FindProperty finds none.
uint32_t PropertyU32(const std::vector<plat::Property>& record, uint16_t id, plat::PropType type,
                     uint32_t fallback = 0);

// File times as one 64-bit count of 100-nanosecond ticks, and back.
uint64_t FileTimeTicks(const FILETIME& time);
FILETIME FileTimeFromTicks(uint64_t ticks);
inline constexpr uint64_t kTicksPerSecond = 10000000ULL;

}  // namespace qvr
