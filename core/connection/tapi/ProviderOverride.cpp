#include "core/connection/tapi/ProviderOverride.h"

#include "core/connection/link/AtReply.h"
#include "core/connection/tapi/DeviceConfig.h"
#include "core/database/CQVRDatabase.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/Error.h"

namespace {

DWORD overrideKind(LONG protocolId) { return NormalizeProtocolId(&protocolId) == 3 ? kOverrideGprs : kOverrideDialUp; }

}  // namespace

BOOL GetActiveOverride(const ISP* isp, LONG protocolId, OVERRIDE* out) {
    if (!isp)
        return FALSE;
    CQVRDatabase db;
    LONG index = db.FindOverride(isp->id, overrideKind(protocolId));
    if (index < 0)
        return FALSE;
    OVERRIDE record{};
    if (!db.GetOverride(&record, index, 1) || record.active != 1)
        return FALSE;
    if (out)
        *out = record;
    return TRUE;
}

BOOL FindActiveOverride(DWORD ispId, LONG protocolId) {
    ISP isp{};
    isp.id = ispId;
    return GetActiveOverride(&isp, protocolId, nullptr);
}

BOOL GetGPRSInitString(const ISP* isp, const PHONE* phone, std::u16string* init, std::u16string* apn) {
    if (!isp || !phone) {
        plat::setLastError(plat::kErrInvalidParameter);
        return FALSE;
    }
    OVERRIDE ov{};
    std::u16string name = GetActiveOverride(isp, 3, &ov) ? std::u16string(ov.apn) : std::u16string(isp->apn);
    name = StripQuotes(name);
    // The name is quoted inside an AT command: nothing may end or break out of it.
    if (!IsValidApn(name)) {
        plat::setLastError(plat::kErrInvalidParameter);
        return FALSE;
    }
    if (init)
        *init = u"+cgdcont=1,\"IP\",\"" + name + u"\"";
    if (apn)
        *apn = name;
    return TRUE;
}
