#pragma once
// Ids for records made on the device: one more than the largest id in use,
// but at least a given lowest id, and never the "any" id 9999 nor an id in
// use (an id past 0xFFFFFFFF is looked for from the lowest id up instead).

#include <vector>

#include "platform/Types.h"

DWORD NextRecordId(const std::vector<DWORD>& idsInUse, DWORD lowest);
