#pragma once
// The mail-account test of Pocket PC 2000, where the Pocket Inbox keeps one
// subkey per account under HKLM\PMail\ServiceInfo (used when no QVRUtil
// handle exists).

#include "platform/Types.h"

namespace ppc2000 {

// TRUE when the Pocket Inbox has at least one account.
BOOL AreThereAnyMailAccounts();

}  // namespace ppc2000
