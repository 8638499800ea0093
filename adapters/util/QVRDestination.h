#pragma once
// Finding the suite's destination network among the Connection Manager's
// destinations.

#include "platform/Error.h"
#include "platform/connmgr/ConnMgrTypes.h"

namespace qvrutil {

// How long the lookup waits for the Connection Manager to become ready.
inline constexpr uint32_t kApiReadyTimeoutMs = 10000;

// S_OK with *out filled when a destination's description contains
// "QVRInternet" or equals (ignoring case) the DestId text of the QVRInternet
// destination key; E_FAIL when the Connection Manager has no ready event or
// does not become ready in time; otherwise the failure of the enumeration.
HRESULT FindQVRDestination(plat::connmgr::DestinationInfo* out);

}  // namespace qvrutil
