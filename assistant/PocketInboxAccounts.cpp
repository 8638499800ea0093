#include "assistant/PocketInboxAccounts.h"

#include <string>

#include "core/services/Log.h"
#include "platform/registry/RegistryKey.h"

namespace ppc2000 {

BOOL AreThereAnyMailAccounts()
{
    LogScope scope(u"UTIL:AreThereAnyMailAccounts");
    auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, u"PMail\\ServiceInfo");
    if (!key) {
        GetLog()->LogPrintf(u"RegOpenKey Failure");
        return FALSE;
    }
    std::u16string first;
    if (key->enumSubkey(0, &first) != 0) {
        GetLog()->LogPrintf(u"RegEnumKey Failure");
        return FALSE;
    }
    GetLog()->LogPrintf(u"Success");
    return TRUE;
}

}  // namespace ppc2000
