/*
 * Loads the phone module for run() and logs a missing module or export.
 */
#include "core/connection/modules/PhoneModuleCall.h"

#include "core/services/Log.h"
#include "platform/Error.h"

std::optional<plat::Library> PhoneModuleCall::load() {
    std::optional<plat::Library> module = plat::Library::load(u"QVRZOL.dll");
    if (!module) {
        // Saved and restored around the logging, which could overwrite it; run() returns this
        // error as its result.
        DWORD error = plat::lastError();
        GetLog()->LogPrintf(u"unable to load zol dll: %08lx", unsigned(error));
        plat::setLastError(error);
    }
    return module;
}

void PhoneModuleCall::missingExport() { GetLog()->LogPrintf(u"unable to load zol dll"); }
