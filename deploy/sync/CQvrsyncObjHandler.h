#pragma once
// The object handler the desktop-sync manager is given: it receives the
// package as a stream of packets into the package file, and has nothing to
// send. Reference counted; deleted when the last reference is released.

#include <atomic>

#include "deploy/sync/SyncProviderTypes.h"

class CQvrsyncObjHandler final : public ISyncObjectHandler {
public:
    CQvrsyncObjHandler() = default;
    CQvrsyncObjHandler(const CQvrsyncObjHandler&) = delete;
    CQvrsyncObjHandler& operator=(const CQvrsyncObjHandler&) = delete;

    HRESULT QueryInterface(const SyncInterfaceId* id, void** out) override;
    DWORD AddRef() override;
    DWORD Release() override;
    HRESULT Setup(const SyncSetup* setup) override;
    HRESULT Reset(const SyncSetup* setup) override;
    HRESULT GetPacket(const BYTE** data, DWORD* size) override;
    HRESULT SetPacket(const BYTE* data, DWORD size) override;
    HRESULT DeleteObject(const void* object) override;
    ~CQvrsyncObjHandler() override;

    // A system error as a result code: 0x80070000 with the error in the low
    // 16 bits; E_FAIL for an error of 0, which must not read as success.
    static HRESULT resultFromError(DWORD error);

private:
    std::atomic<DWORD> references_{1};
};
