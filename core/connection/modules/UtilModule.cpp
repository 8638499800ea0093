/*
 * Loads QVRUtil, binds its Connection Manager exports and gives access to the shared connection
 * handle. Load2002Module and BindUtilFunctions load independently: the first records its module
 * for GetUtilModule, the second fills the cached entry points. Both keep their library in one list
 * under one mutex, while the connection handle lives in a named shared variable outside it.
 */
#include "core/connection/modules/UtilModule.h"

#include <list>
#include <mutex>

#include "core/services/Log.h"
#include "platform/process/SharedVariable.h"

namespace {

struct UtilBinding {
    std::mutex mutex;
    // Every module loaded here stays loaded; the list keeps handles valid.
    std::list<plat::Library> modules;
    UtilModuleHandle kept = nullptr;
    PPC2002Entries entries;
};

UtilBinding& binding() {
    static UtilBinding b;
    return b;
}

UtilModuleHandle loadAndKeep(UtilBinding& b, const char16_t* name) {
    std::optional<plat::Library> library = plat::Library::load(name);
    if (!library)
        return nullptr;
    b.modules.push_back(std::move(*library));
    // The handle is the element's address, which a std::list keeps stable as it grows. The caller
    // must hold the mutex.
    return &b.modules.back();
}

const plat::SharedVariable& sharedHandle() {
    static const plat::SharedVariable variable("QVR_DLL.ConnMgrConnection");
    return variable;
}

}  // namespace

BOOL Load2002Module() {
    UtilBinding& b = binding();
    std::lock_guard<std::mutex> lock(b.mutex);
    UtilModuleHandle module = loadAndKeep(b, u"QVRUtil.dll");
    if (!module)
        return FALSE;
    // Each call adds another list element; the newest becomes the kept handle and earlier ones
    // stay valid.
    b.kept = module;
    return TRUE;
}

UtilModuleHandle GetUtilModule() {
    UtilBinding& b = binding();
    std::lock_guard<std::mutex> lock(b.mutex);
    return b.kept;
}

BOOL BindUtilFunctions(PPC2002Entries* entries) {
    UtilBinding& b = binding();
    std::lock_guard<std::mutex> lock(b.mutex);
    // A set module means all entry points are bound; after a failure it is still null, so the next
    // call tries again.
    if (!b.entries.module) {
        UtilModuleHandle module = loadAndKeep(b, u"qvrutil.dll");
        if (!module) {
            GetLog()->LogPrintf(u"cannot load qvrutil.dll: %08lx", unsigned(plat::lastError()));
            return FALSE;
        }
        // Collected in a local first, so that an incomplete set never reaches the cache.
        PPC2002Entries found;
        found.validateConnection = module->function<PPC2002ValidateConnectionFn>("PPC2002ValidateConnection");
        found.connect = module->function<PPC2002ConnectFn>("PPC2002Connect");
        found.disconnect = module->function<PPC2002DisconnectFn>("PPC2002Disconnect");
        found.getRasDeviceName = module->function<PPC2002GetRasDeviceNameFn>("PPC2002GetRasDeviceName");
        found.createConn = module->function<PPC2002CreateConnFn>("PPC2002CreateConn");
        if (!found.validateConnection || !found.connect || !found.disconnect || !found.getRasDeviceName ||
            !found.createConn) {
            GetLog()->LogPrintf(u"qvrutil.dll lacks an entry point");
            // Removes the module added above, which is still the last element because the mutex
            // has been held throughout.
            b.modules.pop_back();
            return FALSE;
        }
        found.module = module;
        b.entries = found;
    }
    // With null the call only makes sure that the functions are bound.
    if (entries)
        *entries = b.entries;
    return TRUE;
}

plat::connmgr::HCONNECTION GetSharedConnMgrHandle() { return sharedHandle().get(); }

void SetSharedConnMgrHandle(plat::connmgr::HCONNECTION handle) { sharedHandle().set(handle); }

void ResetUtilModuleForTests() {
    UtilBinding& b = binding();
    std::lock_guard<std::mutex> lock(b.mutex);
    // Entries and kept handle point into the list, so they are cleared along with it; copies
    // handed out earlier must not be used afterwards.
    b.entries = PPC2002Entries();
    b.kept = nullptr;
    b.modules.clear();
}
