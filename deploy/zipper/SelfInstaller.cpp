#include "deploy/zipper/SelfInstaller.h"

#include <algorithm>
#include <array>

#include "deploy/zipper/ArchiveReader.h"
#include "deploy/zipper/GzipFile.h"
#include "deploy/zipper/ProgressWindow.h"
#include "deploy/zipper/SelfInstallerImage.h"
#include "deploy/zipper/ZipperMessages.h"
#include "platform/fs/File.h"
#include "platform/fs/StorageSpace.h"
#include "platform/text/WideText.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr size_t kCopyBlock = 16 * 1024;

bool stop(UINT message)
{
    ZipperMessages::show(message);
    return false;
}

}  // namespace

bool SelfInstaller::run()
{
    ProgressWindow progress(u"Velmora SelfInstaller");
    ZipperPaths::createFolders(paths_.installFolder);
    if (!extractPackage(progress))
        return false;

    file_uncompress(plat::wideToAnsi(ZipperPaths::kPackage));
    progress.advance(10);

    if (!splitArchive())
        return false;
    progress.advance(14);
    plat::deleteFile(ZipperPaths::kArchive);

    if (!unpackMembers(progress))
        return false;
    progress.close();
    return true;
}

bool SelfInstaller::extractPackage(ProgressWindow& progress)
{
    plat::File image = plat::File::open(paths_.image, plat::kFileRead, plat::kShareRead, plat::FileDisposition::OpenExisting);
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

bool SelfInstaller::splitArchive()
{
    plat::MappedFile archive = plat::MappedFile::open(ZipperPaths::kArchive);
    if (!archive.isOpen())
        return stop(IDS_ARCHIVE_NOT_CREATED);
    ArchiveReader reader({archive.data(), archive.size()});
    ArchiveItem item;
    while (reader.next(item)) {
        switch (item.kind) {
        case ArchiveItem::Kind::StrayBytes:
            // One report for a run of bytes that do not start a record.
            ZipperMessages::show(IDS_ARCHIVE_ERROR);
            continue;
        case ArchiveItem::Kind::Damaged:
            return stop(IDS_ARCHIVE_ERROR);
        case ArchiveItem::Kind::Member:
            break;
        }
        std::u16string fileName = plat::ansiToWide(item.name.substr(1));
        if (plat::freeStorageSpace() < item.data.size())
            return stop(IDS_NO_SPACE);
        plat::File member = plat::File::open(paths_.installFolder + u"\\" + fileName, plat::kFileWrite, 0,
                                             plat::FileDisposition::CreateAlways);
        if (!member.isOpen() ||
            member.write(item.data.data(), item.data.size()) != static_cast<int64_t>(item.data.size()))
            return stop(IDS_FINAL_FILE_NOT_OPENED);
        if (std::find(members_.begin(), members_.end(), fileName) == members_.end())
            members_.push_back(fileName);
    }
    // An archive without a single member installs nothing.
    if (members_.empty())
        return stop(IDS_ARCHIVE_ERROR);
    return true;
}

bool SelfInstaller::unpackMembers(ProgressWindow& progress)
{
    for (const auto& member : members_) {
        plat::ui::messageBox(u"\\Velmora\\" + member, u"Zipper", plat::ui::MB_OK | plat::ui::MB_SETFOREGROUND);
        progress.advance(16);
        // A member that would decompress beyond the free space is refused
        // before it fills the store.
        int result = file_uncompress(plat::wideToAnsi(paths_.installFolder + u"\\" + member), plat::freeStorageSpace());
        if (result == 3)
            return stop(IDS_NO_SPACE);
        if (result != 0)
            return stop(IDS_FINAL_FILE_NOT_OPENED);
    }
    return true;
}
