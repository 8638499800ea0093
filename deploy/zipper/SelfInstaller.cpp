#include "deploy/zipper/SelfInstaller.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "deploy/zipper/ArchiveReader.h"
#include "deploy/zipper/GzipFile.h"
#include "deploy/zipper/ProgressWindow.h"
#include "deploy/zipper/SelfInstallerImage.h"
#include "deploy/zipper/ZipperMessages.h"
#include "platform/fs/File.h"
#include "platform/fs/FolderListing.h"
#include "platform/registry/StorageSpace.h"
#include "platform/text/WideText.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr size_t kCopyBlock = 16 * 1024;
constexpr size_t kGzSuffixLength = 3;  // ".gz"

bool stop(UINT message) {
    ZipperMessages::show(message);
    return false;
}

// A gzip step that failed: its line goes to stderr as the packer's do, and
// the user is told as of any other failure of the install.
bool stop(const GzipFailure& failure, UINT message) {
    std::fputs(failure.what(), stderr);
    return stop(message);
}

std::u16string plainName(const std::u16string& member) { return member.substr(0, member.size() - kGzSuffixLength); }

std::u16string staged(const std::u16string& name) { return std::u16string(ZipperPaths::kStaging) + u"\\" + name; }

}  // namespace

// What an install that does not finish takes away again: the files it wrote
// and the folders it created (innermost first, each only when empty).
class InstallUndo {
public:
    InstallUndo() = default;
    InstallUndo(const InstallUndo&) = delete;
    InstallUndo& operator=(const InstallUndo&) = delete;
    ~InstallUndo() {
        if (finished_)
            return;
        for (auto file = files_.rbegin(); file != files_.rend(); ++file)
            plat::deleteFile(*file);
        for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder)
            plat::removeDirectory(*folder);
    }

    void wroteFile(const std::u16string& path) { files_.push_back(path); }
    void madeFolders(const std::vector<std::u16string>& folders) {
        folders_.insert(folders_.end(), folders.begin(), folders.end());
    }
    // The install is complete: what it wrote stays.
    void finish() { finished_ = true; }

private:
    std::vector<std::u16string> files_;
    std::vector<std::u16string> folders_;
    bool finished_ = false;
};

bool SelfInstaller::run() {
    ProgressWindow progress(u"Velmora SelfInstaller");
    InstallUndo undo;
    undo.madeFolders(ZipperPaths::createFolders(paths_.installFolder));
    if (!extractPackage(progress, undo))
        return false;

    if (!uncompressArchive(undo))
        return false;
    progress.advance(10);

    if (!splitArchive(undo))
        return false;
    progress.advance(14);
    plat::deleteFile(ZipperPaths::kArchive);

    if (!unpackMembers(progress) || !moveIntoInstallFolder(undo))
        return false;
    // The unpacked members last once the install folder is synced, all at once.
    sync_uncompressed(paths_.installFolder);
    plat::removeDirectory(ZipperPaths::kStaging);
    undo.finish();
    progress.close();
    return true;
}

bool SelfInstaller::extractPackage(ProgressWindow& progress, InstallUndo& undo) {
    plat::File image =
        plat::File::open(paths_.image, plat::kFileRead, plat::kShareRead, plat::FileDisposition::OpenExisting);
    if (!image.isOpen())
        return stop(IDS_IMAGE_NOT_OPENED);
    int64_t imageSize = image.size();
    std::array<uint8_t, 4> trailer{};
    if (imageSize < 0 || imageSize < int64_t(kImageTrailerSize) ||
        image.seek(imageSize - int64_t(kImageTrailerSize), plat::File::Origin::Begin) < 0 ||
        image.read(trailer.data(), trailer.size()) != int64_t(trailer.size()))
        return stop(IDS_PACKAGE_NOT_OPENED);
    auto package = locatePackage(uint64_t(imageSize), trailer);
    if (!package)
        return stop(IDS_PACKAGE_NOT_OPENED);
    uint64_t freeSpace = plat::freeStorageSpace();
    if (freeSpace < uint64_t(imageSize) || freeSpace < package->size)
        return stop(IDS_NO_SPACE);

    plat::File out = plat::File::open(ZipperPaths::kPackage, plat::kFileWrite, 0, plat::FileDisposition::CreateAlways);
    if (out.isOpen())
        undo.wroteFile(ZipperPaths::kPackage);
    if (!out.isOpen() || image.seek(int64_t(package->offset), plat::File::Origin::Begin) < 0)
        return stop(IDS_ZIP_NOT_CREATED);
    std::vector<uint8_t> buffer(kCopyBlock);
    for (uint64_t left = package->size; left > 0;) {
        size_t chunk = size_t(std::min<uint64_t>(left, buffer.size()));
        if (image.read(buffer.data(), chunk) != int64_t(chunk) || out.write(buffer.data(), chunk) != int64_t(chunk))
            return stop(IDS_ZIP_NOT_CREATED);
        left -= chunk;
    }
    progress.advance(14);
    return true;
}

bool SelfInstaller::uncompressArchive(InstallUndo& undo) {
    // The archive may not grow beyond what its package announces, nor beyond
    // the free space. A package too short to announce anything fails in
    // file_uncompress as before.
    const auto announced = gzipAnnouncedSize(ZipperPaths::kPackage);
    const uint64_t freeSpace = plat::freeStorageSpace();
    if (announced && *announced > freeSpace)
        return stop(IDS_NO_SPACE);
    undo.wroteFile(ZipperPaths::kArchive);
    int result = 0;
    try {
        result = file_uncompress(plat::wideToAnsi(ZipperPaths::kPackage), announced.value_or(freeSpace));
    } catch (const GzipFailure& failure) {
        return stop(failure, IDS_ARCHIVE_NOT_CREATED);
    }
    if (result == 3)
        return stop(IDS_ARCHIVE_ERROR);
    return true;
}

bool SelfInstaller::splitArchive(InstallUndo& undo) {
    plat::MappedFile archive = plat::MappedFile::open(ZipperPaths::kArchive);
    if (!archive.isOpen())
        return stop(IDS_ARCHIVE_NOT_CREATED);
    // A staging folder left by an install that was cut off is emptied first.
    if (auto stale = plat::listFiles(ZipperPaths::kStaging)) {
        for (const auto& name : *stale)
            plat::deleteFile(staged(name));
    } else {
        plat::createDirectory(ZipperPaths::kStaging);
    }
    undo.madeFolders({ZipperPaths::kStaging});
    ArchiveReader reader({archive.data(), archive.size()});
    ArchiveItem item;
    // The staged members together must fit into the space there was.
    uint64_t space = plat::freeStorageSpace();
    while (reader.next(item)) {
        switch (item.kind) {
        case ArchiveItem::Kind::StrayBytes:
            // One report for a run of bytes that do not start a record.
            ZipperMessages::show(IDS_ARCHIVE_ERROR);
            continue;
        case ArchiveItem::Kind::Damaged: return stop(IDS_ARCHIVE_ERROR);
        case ArchiveItem::Kind::Member: break;
        }
        std::u16string fileName = plat::ansiToWide(item.name.substr(1));
        if (space < item.data.size())
            return stop(IDS_NO_SPACE);
        space -= item.data.size();
        const std::u16string path = staged(fileName);
        plat::File member = plat::File::open(path, plat::kFileWrite, 0, plat::FileDisposition::CreateAlways);
        if (member.isOpen())
            undo.wroteFile(path);
        if (!member.isOpen() ||
            member.write(item.data.data(), item.data.size()) != static_cast<int64_t>(item.data.size()))
            return stop(IDS_FINAL_FILE_NOT_OPENED);
        if (known_.insert(fileName).second) {
            members_.push_back(fileName);
            undo.wroteFile(staged(plainName(fileName)));
        }
    }
    // An archive without a single member installs nothing.
    if (members_.empty())
        return stop(IDS_ARCHIVE_ERROR);
    return true;
}

bool SelfInstaller::unpackMembers(ProgressWindow& progress) {
    // Every member together must fit before the first one is unpacked.
    std::vector<uint64_t> announced;
    announced.reserve(members_.size());
    uint64_t total = 0;
    for (const auto& member : members_) {
        auto size = gzipAnnouncedSize(staged(member));
        announced.push_back(size.value_or(0));
        total += announced.back();
    }
    uint64_t space = plat::freeStorageSpace();
    if (total > space)
        return stop(IDS_NO_SPACE);
    for (size_t i = 0; i < members_.size(); ++i) {
        const std::u16string& member = members_[i];
        plat::ui::messageBox(u"\\Velmora\\" + member, u"Zipper", plat::ui::MB_OK | plat::ui::MB_SETFOREGROUND);
        progress.advance(16);
        // A member may not inflate beyond what it announces, nor beyond the
        // free space the members before it left.
        const uint64_t limit = std::min(announced[i], space);
        int result = 0;
        try {
            result = file_uncompress(plat::wideToAnsi(staged(member)), limit);
        } catch (const GzipFailure& failure) {
            return stop(failure, IDS_ARCHIVE_ERROR);
        }
        if (result == 3)
            return stop(announced[i] > limit ? IDS_NO_SPACE : IDS_ARCHIVE_ERROR);
        if (result != 0)
            return stop(IDS_FINAL_FILE_NOT_OPENED);
        space -= limit;
    }
    return true;
}

bool SelfInstaller::moveIntoInstallFolder(InstallUndo& undo) {
    for (const auto& member : members_) {
        const std::u16string name = plainName(member);
        const std::u16string target = paths_.installFolder + u"\\" + name;
        if (plat::fileExists(target))
            plat::deleteFile(target);
        if (!plat::moveFile(staged(name), target))
            return stop(IDS_FINAL_FILE_NOT_OPENED);
        undo.wroteFile(target);
    }
    return true;
}
