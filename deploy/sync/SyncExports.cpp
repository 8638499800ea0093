/*
 * Turns the sync manager's C calls into work for the provider. A new handler is created for a
 * named object type, while type information and the begin and end of a synchronisation go to the
 * one CQvrsyncStore instance. SyncData answers by itself and touches no shared state.
 */
#include "deploy/sync/SyncExports.h"

#include <cstring>
#include <new>

#include "core/services/Log.h"
#include "deploy/sync/CQvrsyncObjHandler.h"
#include "deploy/sync/CQvrsyncStore.h"

#define QVRSYNC_EXPORT __attribute__((visibility("default")))

extern "C" {

QVRSYNC_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, void*) {
    if (reason == kDllProcessAttach) {
        GetLog()->LogPrintf(u"QVRSync started");
    } else if (reason == kDllProcessDetach) {
        GetLog()->LogPrintf(u"QVRSync ended");
    }
    return TRUE;
}

QVRSYNC_EXPORT BOOL InitObjType(const WCHAR* objectType, ISyncObjectHandler** handler, UINT) {
    LogScope scope(u"InitObjType");
    // This test comes first, so a call without a name succeeds even when handler is null.
    if (!objectType) {
        return TRUE;
    }
    if (!handler) {
        return FALSE;
    }
    *handler = new (std::nothrow) CQvrsyncObjHandler();
    return *handler ? TRUE : FALSE;
}

QVRSYNC_EXPORT UINT ObjectNotify(SyncObjectNotify*) { return 0; }

QVRSYNC_EXPORT BOOL GetObjTypeInfo(SyncObjTypeInfo* info) {
    LogScope scope(u"GetObjTypeInfo");
    return CQvrsyncStore::instance().GetObjTypeInfo(info);
}

QVRSYNC_EXPORT BOOL ReportStatus(const WCHAR*, UINT code, UINT) {
    if (code == kSyncStatusBegin) {
        CQvrsyncStore::instance().synchronisationBegins();
    } else if (code == kSyncStatusEnd) {
        CQvrsyncStore::instance().synchronisationEnds();
    }
    return TRUE;
}

QVRSYNC_EXPORT HRESULT SyncData(SyncDataRequest* request) {
    LogScope scope(u"SyncData");
    if (request && request->code == kSyncDataAnswerCode) {
        // The capacity is saved before dataSize is overwritten with the answer's size. A caller
        // offering 3 bytes gets no data, but learns that 4 are needed.
        DWORD capacity = request->dataSize;
        request->dataSize = sizeof kSyncDataAnswer;
        if (request->data && capacity >= sizeof kSyncDataAnswer) {
            std::memcpy(request->data, kSyncDataAnswer, sizeof kSyncDataAnswer);
        }
    }
    return S_OK;
}

}  // extern "C"
