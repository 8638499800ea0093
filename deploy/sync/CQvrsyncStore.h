#pragma once
// The provider's one process-wide object behind the exported functions: the
// package file, open from the object handler's write Setup to its Reset.

#include <mutex>

#include "deploy/sync/SyncProviderTypes.h"
#include "platform/fs/File.h"

class CQvrsyncStore {
public:
    static CQvrsyncStore& instance();

    // Sets the object count and total size to 0; FALSE for no record.
    BOOL GetObjTypeInfo(SyncObjTypeInfo* info);

    // Creates the package file in place of an old one. 0, or the error of
    // the creation.
    DWORD createPackage();
    // Appends bytes to the open package. 0, or the error of the write (a
    // write without an open package fails with kErrInvalidHandle). A failed
    // write marks the package as damaged.
    DWORD appendToPackage(const BYTE* data, DWORD size);
    void closePackage();

    // Synchronisation begins: the assistant and the browser are closed and an
    // old package is deleted.
    void synchronisationBegins();
    // Synchronisation ends: the package is applied and deleted.
    void synchronisationEnds();

private:
    CQvrsyncStore() = default;

    std::mutex mutex_;
    plat::File package_;
    bool packageDamaged_ = false;
};
