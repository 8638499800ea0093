#pragma once
// How devctl names property-database things on a terminal: the volume
// argument, sort orders and one property per "id:type=value".

#include <optional>
#include <string>

#include "platform/objectstore/PropertyDatabase.h"

namespace devctl {

// The volume a command works on: the object store without an argument, else
// the volume file (a device path) mounted without creating it. nullopt after
// printing why on stderr.
std::optional<plat::VolumeId> volumeFromArgument(const char* command, const std::string* volumeFile);

// "103 UI4", "0x8701 FILETIME desc nocase unknown-first".
std::string describeSortOrder(const plat::SortOrder& order);

// "311:UI4=2", "0x8704:STRING=\"http://x\"" (UTF-8, control characters
// escaped), "0x8705:BLOB=00 1a ff", "0x8701:FILETIME=0x01d2c3b4a5968778".
// Ids below 0x1000 are decimal, the others hex.
std::string describeProperty(const plat::Property& property);

}  // namespace devctl
