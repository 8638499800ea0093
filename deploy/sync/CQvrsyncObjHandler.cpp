/*
 * Passes an incoming package on to the process-wide CQvrsyncStore: a write Setup creates the file,
 * SetPacket calls append to it in order, and Reset closes it. The handler itself holds only its
 * reference count, so the open file belongs to the store and not to this object.
 */
#include "deploy/sync/CQvrsyncObjHandler.h"

#include "core/services/Log.h"
#include "deploy/sync/CQvrsyncStore.h"

HRESULT CQvrsyncObjHandler::resultFromError(DWORD error) {
    if (error == 0) {
        return E_FAIL;
    }
    // Error 5, for example, becomes 0x80070005; the mask keeps a larger number from disturbing the
    // upper half.
    return static_cast<HRESULT>(0x80070000u | (error & 0xFFFFu));
}

HRESULT CQvrsyncObjHandler::QueryInterface(const SyncInterfaceId*, void** out) {
    if (!out) {
        return E_INVALIDARG;
    }
    *out = static_cast<ISyncObjectHandler*>(this);
    AddRef();
    return S_OK;
}

// fetch_add returns the count before the change, hence the + 1.
DWORD CQvrsyncObjHandler::AddRef() { return references_.fetch_add(1) + 1; }

DWORD CQvrsyncObjHandler::Release() {
    // The count starts at 1 for the creator. The result is kept in a local because the object may
    // be gone by the return.
    DWORD left = references_.fetch_sub(1) - 1;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT CQvrsyncObjHandler::Setup(const SyncSetup* setup) {
    LogScope scope(u"CQvrsyncObjHandler::Setup");
    if (!setup) {
        return E_INVALIDARG;
    }
    // A read Setup must not reach createPackage, which would replace the package file.
    if (setup->read) {
        GetLog()->LogPrintf(u"read");
        return S_OK;
    }
    GetLog()->LogPrintf(u"write");
    if (DWORD error = CQvrsyncStore::instance().createPackage()) {
        GetLog()->LogPrintf(u"unable to create file: %08lx", error);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CQvrsyncObjHandler::Reset(const SyncSetup* setup) {
    LogScope scope(u"CQvrsyncObjHandler::Reset");
    if (!setup) {
        return E_INVALIDARG;
    }
    CQvrsyncStore::instance().closePackage();
    return S_OK;
}

HRESULT CQvrsyncObjHandler::GetPacket(const BYTE** data, DWORD* size) {
    LogScope scope(u"CQvrsyncObjHandler::GetPacket");
    if (!data || !size) {
        return E_INVALIDARG;
    }
    *data = nullptr;
    *size = 0;
    // Ends the sending direction at once, with both outputs cleared.
    return kSyncNoMorePackets;
}

HRESULT CQvrsyncObjHandler::SetPacket(const BYTE* data, DWORD size) {
    LogScope scope(u"CQvrsyncObjHandler::SetPacket");
    GetLog()->LogPrintf(u"size = %ld", static_cast<LONG>(size));
    if (!data) {
        return E_INVALIDARG;
    }
    if (DWORD error = CQvrsyncStore::instance().appendToPackage(data, size)) {
        GetLog()->LogPrintf(u"write failed: %08lx", error);
        return resultFromError(error);
    }
    return S_OK;
}

HRESULT CQvrsyncObjHandler::DeleteObject(const void* object) { return object ? S_OK : E_INVALIDARG; }

CQvrsyncObjHandler::~CQvrsyncObjHandler() { LogScope scope(u"CQvrsyncObjHandler dtor"); }
