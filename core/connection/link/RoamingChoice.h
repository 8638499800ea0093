#pragma once
// An entry of the roaming provider list that the roaming decision offers.

#include <string>

#include "platform/Types.h"

struct RoamingChoice {
    DWORD index = 0;
    std::u16string name;
    DWORD protocol = 0;
    bool homeRouted = false;
    DWORD ispId = 0;
};
