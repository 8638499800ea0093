/*
 * Takes a received package from disk to its final use. apply looks at the first four bytes, lets
 * breakPackage map and split the file, and then acts on the two flags it gets back. A flag is true
 * only if that part was present and written whole, so a failed copy is never imported. The files
 * at the fixed paths are the only state passed between the steps, which is why the package is
 * deleted last.
 */
#include "deploy/sync/SyncPackageApplier.h"

#include <algorithm>
#include <cstring>

#include "core/services/Log.h"
#include "deploy/sync/ConnectionDatabaseUpdate.h"
#include "deploy/sync/ProgramCloser.h"
#include "deploy/sync/SyncPackage.h"
#include "platform/Error.h"
#include "platform/fs/File.h"

namespace {

constexpr size_t kCopyPieceLength = 1024;

struct SplitResult {
    bool connectionDatabase = false;  // QVRChooserDB.pdb written whole
    bool pagePackage = false;         // QVRDrovix.pdb written whole
};

// A file that cannot be opened, or gives fewer than four bytes, counts as carrying nothing, and
// apply then deletes it without mapping it.
bool packageCarriesSomething() {
    plat::File file = plat::File::open(SyncPackageApplier::kPackagePath, plat::kFileRead, plat::kShareRead,
                                       plat::FileDisposition::OpenExisting);
    if (!file.isOpen()) {
        return false;
    }
    char head[4] = {};
    return file.read(head, sizeof head) == static_cast<int64_t>(sizeof head) && std::memcmp(head, "moeZ", 4) != 0;
}

// Both flags start false and stay so on each early return, so apply skips the import and goes
// straight to cleaning up. The parts are copied independently: one may fail while the other
// succeeds.
SplitResult breakPackage() {
    LogScope scope(u"breakPackage");
    SplitResult result;
    plat::MappedFile mapping = plat::MappedFile::open(SyncPackageApplier::kPackagePath);
    if (!mapping.isOpen()) {
        GetLog()->LogPrintf(u"cannot read package: %08lx", plat::lastError());
        return result;
    }
    std::span<const uint8_t> bytes(mapping.data(), mapping.size());
    SyncPackage package = SyncPackage::parse(bytes);
    GetLog()->LogPrintf(u"cSize = %ld", static_cast<LONG>(package.connectionDatabaseSize()));
    GetLog()->LogPrintf(u"bSize = %ld", static_cast<LONG>(package.pagePackageSize()));
    if (package.verdict() != SyncPackage::Verdict::Usable) {
        GetLog()->LogPrintf(u"package damaged");
        return result;
    }
    const SyncPackage::Part& connection = package.connectionDatabase();
    const SyncPackage::Part& pages = package.pagePackage();
    if (connection.present()) {
        // The subspan is a view into the mapping, so the copy must finish while mapping is alive.
        // The Usable verdict checked above guarantees that offset and size lie inside bytes.
        result.connectionDatabase = SyncPackageApplier::copyFile(bytes.subspan(connection.offset, connection.size),
                                                                 SyncPackageApplier::kConnectionDatabasePath);
    }
    if (pages.present()) {
        result.pagePackage =
            SyncPackageApplier::copyFile(bytes.subspan(pages.offset, pages.size), SyncPackageApplier::kPagePackagePath);
    }
    return result;
}

}  // namespace

bool SyncPackageApplier::copyFile(std::span<const uint8_t> bytes, const std::u16string& target) {
    LogScope scope(u"copyFile");
    GetLog()->LogPrintf(u"c: %s", target.c_str());
    plat::File file = plat::File::open(target, plat::kFileWrite, 0, plat::FileDisposition::CreateAlways);
    if (!file.isOpen()) {
        GetLog()->LogPrintf(u"cannot create file: %08lx", plat::lastError());
        return false;
    }
    size_t total = 0;
    // 2500 bytes go out as 1024, 1024 and 452. Empty input skips the loop and leaves an empty
    // file.
    while (total < bytes.size()) {
        size_t wanted = std::min(kCopyPieceLength, bytes.size() - total);
        int64_t written = file.write(bytes.data() + total, wanted);
        // A short write counts as failure just like an error, because total advances by the wanted
        // amount and a gap would otherwise go unnoticed.
        if (written != static_cast<int64_t>(wanted)) {
            GetLog()->LogPrintf(u"write failed: %08lx", plat::lastError());
            // The file was opened without sharing, so it is closed before it is deleted.
            file.close();
            plat::deleteFile(target);
            return false;
        }
        total += wanted;
        GetLog()->LogPrintf(u"read: %ld wanted: %ld total: %ld", static_cast<LONG>(wanted), static_cast<LONG>(wanted),
                            static_cast<LONG>(total));
    }
    return true;
}

void SyncPackageApplier::apply() {
    if (!plat::fileExists(kPackagePath)) {
        GetLog()->LogPrintf(u"pdb missing");
        return;
    }
    if (!packageCarriesSomething()) {
        GetLog()->LogPrintf(u"nothing to load");
        plat::deleteFile(kPackagePath);
        return;
    }
    SplitResult split = breakPackage();
    if (split.connectionDatabase) {
        // The assistant is closed before the import starts, and the database file is deleted only
        // once run has returned, since run is given its path.
        ProgramCloser::closeAssistant();
        ConnectionDatabaseUpdate::run(kConnectionDatabasePath);
        plat::deleteFile(kConnectionDatabasePath);
    }
    if (split.pagePackage) {
        ProgramCloser::closeBrowser();
    }
    GetLog()->LogPrintf(u"cleaning up");
    // Reached for damaged packages too, so the same package is not processed again at the next
    // synchronisation.
    plat::deleteFile(kPackagePath);
    GetLog()->LogPrintf(u"after delete");
}
