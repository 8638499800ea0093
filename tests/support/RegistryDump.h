#pragma once
// The whole registry of the current device root as text: every key of both
// hives with its values (name, type and bytes), so that equal texts mean an
// operation left the registry as it was.

#include <string>

namespace velmora::test {

std::string dumpRegistry();

}  // namespace velmora::test
