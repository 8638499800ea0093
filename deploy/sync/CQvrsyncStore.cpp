/*
 * Holds the package file through one synchronisation: begin clears the old one, createPackage
 * opens a new one, appendToPackage fills it, and the end applies it. The mutex guards the file and
 * the damage flag together.
 */
#include "deploy/sync/CQvrsyncStore.h"

#include "core/services/Log.h"
#include "deploy/sync/ProgramCloser.h"
#include "deploy/sync/SyncPackageApplier.h"
#include "platform/Error.h"

CQvrsyncStore& CQvrsyncStore::instance() {
    static CQvrsyncStore store;
    return store;
}

BOOL CQvrsyncStore::GetObjTypeInfo(SyncObjTypeInfo* info) {
    LogScope scope(u"CQvrsyncStore::GetObjTypeInfo");
    if (!info) {
        return FALSE;
    }
    info->objectCount = 0;
    info->totalSize = 0;
    return TRUE;
}

DWORD CQvrsyncStore::createPackage() {
    std::lock_guard lock(mutex_);
    package_.close();
    packageDamaged_ = false;
    plat::createDirectory(u"\\My Documents");
    package_ =
        plat::File::open(SyncPackageApplier::kPackagePath, plat::kFileWrite, 0, plat::FileDisposition::CreateAlways);
    if (!package_.isOpen()) {
        DWORD error = plat::lastError();
        // A failure without an error code still returns non-zero, since 0 means created.
        return error ? error : plat::kErrAccessDenied;
    }
    return 0;
}

DWORD CQvrsyncStore::appendToPackage(const BYTE* data, DWORD size) {
    std::lock_guard lock(mutex_);
    if (!package_.isOpen()) {
        return plat::kErrInvalidHandle;
    }
    // An empty packet succeeds without a write. A short write counts as failure: 300 of 512 bytes
    // marks the package damaged.
    if (size == 0 || package_.write(data, size) == static_cast<int64_t>(size)) {
        return 0;
    }
    packageDamaged_ = true;
    DWORD error = plat::lastError();
    return error ? error : plat::kErrDiskFull;
}

void CQvrsyncStore::closePackage() {
    std::lock_guard lock(mutex_);
    package_.close();
}

void CQvrsyncStore::synchronisationBegins() {
    // Done before locking, as each call can wait about ten seconds.
    ProgramCloser::closeAssistant();
    ProgramCloser::closeBrowser();
    std::lock_guard lock(mutex_);
    package_.close();
    packageDamaged_ = false;
    plat::deleteFile(SyncPackageApplier::kPackagePath);
}

void CQvrsyncStore::synchronisationEnds() {
    bool damaged;
    {
        // The flag is taken and reset under the lock, which is released before the package is
        // applied.
        std::lock_guard lock(mutex_);
        package_.close();
        damaged = packageDamaged_;
        packageDamaged_ = false;
    }
    // An incomplete package is deleted and never applied.
    if (damaged) {
        GetLog()->LogPrintf(u"package damaged");
        plat::deleteFile(SyncPackageApplier::kPackagePath);
        return;
    }
    SyncPackageApplier::apply();
}
