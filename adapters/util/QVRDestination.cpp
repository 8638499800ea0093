#include "adapters/util/QVRDestination.h"

#include <string>

#include "adapters/util/ConnMgrEntries.h"
#include "core/services/Log.h"
#include "platform/connmgr/ConnectionManager.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"

namespace qvrutil {

namespace {

std::u16string internetDestId() {
    auto key = plat::RegistryKey::open(plat::Hive::LocalMachine,
                                       std::u16string(kDestinationsPath) + u"\\" + kInternetDestination);
    if (!key)
        return {};
    return key->getString(u"DestId").value_or(std::u16string());
}

}  // namespace

HRESULT FindQVRDestination(plat::connmgr::DestinationInfo* out) {
    using plat::connmgr::ConnectionManager;
    std::optional<plat::connmgr::ApiReadyEvent> ready = ConnectionManager::apiReadyEvent();
    if (!ready)
        return E_FAIL;
    std::u16string destId = internetDestId();
    bool signalled = ready->wait(kApiReadyTimeoutMs);
    ready.reset();
    if (!signalled) {
        GetLog()->LogPrintf(u"Connection Manager not ready");
        return E_FAIL;
    }
    plat::connmgr::DestinationInfo info;
    for (int index = 0;; ++index) {
        HRESULT rc = ConnectionManager::enumDestinations(index, &info);
        if (rc != S_OK)
            return rc;
        std::u16string_view description(info.description);
        if (description.find(kInternetDestination) != std::u16string_view::npos ||
            (!destId.empty() && plat::wideEqualsNoCase(description, destId))) {
            *out = info;
            return S_OK;
        }
    }
}

}  // namespace qvrutil
