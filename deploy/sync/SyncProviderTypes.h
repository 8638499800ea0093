#pragma once
// What the desktop-sync manager and the provider hand each other: the
// records of the exported calls and the object handler the manager is given.
// Plain C++ of the suite's own; the handler's operations are its virtual
// functions, in the order the manager calls them by slot.

#include "platform/Error.h"
#include "platform/Types.h"

// Object type information the manager asks for.
struct SyncObjTypeInfo {
    const WCHAR* name = nullptr;
    DWORD objectCount = 0;
    DWORD totalSize = 0;
};

// A change notification of the device's object store.
struct SyncObjectNotify {
    DWORD flags = 0;
    DWORD objectId = 0;
    DWORD changedCount = 0;
};

// A data request of the desktop side. dataSize is the capacity of data on
// entry and the size of the answer on return.
struct SyncDataRequest {
    DWORD code = 0;
    BYTE* data = nullptr;
    DWORD dataSize = 0;
};

// One transfer between the desktop and the device: the manager reads objects
// (GetPacket) or writes them (SetPacket).
struct SyncSetup {
    BOOL read = FALSE;
    DWORD flags = 0;
    void* object = nullptr;
};

// The id the manager asks QueryInterface about.
struct SyncInterfaceId {
    DWORD data1 = 0;
    WORD data2 = 0, data3 = 0;
    BYTE data4[8] = {};
};

inline constexpr HRESULT kSyncNoMorePackets = 0x00140001;  // GetPacket: no packet follows

inline constexpr UINT kSyncStatusBegin = 1;
inline constexpr UINT kSyncStatusEnd = 2;

inline constexpr DWORD kSyncDataAnswerCode = 1;

class ISyncObjectHandler {
public:
    virtual HRESULT QueryInterface(const SyncInterfaceId* id, void** out) = 0;
    virtual DWORD AddRef() = 0;
    virtual DWORD Release() = 0;
    virtual HRESULT Setup(const SyncSetup* setup) = 0;
    // Ends the transfer that `setup` began.
    virtual HRESULT Reset(const SyncSetup* setup) = 0;
    virtual HRESULT GetPacket(const BYTE** data, DWORD* size) = 0;
    virtual HRESULT SetPacket(const BYTE* data, DWORD size) = 0;
    virtual HRESULT DeleteObject(const void* object) = 0;
    virtual ~ISyncObjectHandler() = default;
};
