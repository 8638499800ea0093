/*
 * Packs in two passes over one list of names. The first leaves a compressed copy of each file in
 * the root folder; the second appends these copies to the archive as records and deletes each one
 * once it is stored. The finished archive is then compressed as a whole. Because the copies are
 * found again by name, both passes must build the same path.
 */
#include "deploy/zipper/Packer.h"

#include <vector>

#include "deploy/zipper/ArchiveReader.h"
#include "deploy/zipper/GzipFile.h"
#include "deploy/zipper/ProgressWindow.h"
#include "deploy/zipper/ZipperMessages.h"
#include "platform/fs/File.h"
#include "platform/fs/FolderListing.h"
#include "platform/registry/StorageSpace.h"
#include "platform/text/WideText.h"

namespace {

// Lets a failing step show its message and leave run in a single statement; the progress window
// then closes through its destructor.
bool stop(UINT message) {
    ZipperMessages::show(message);
    return false;
}

}  // namespace

bool Packer::run() {
    ProgressWindow progress(u"Velmora Zipper");
    std::vector<std::u16string> names = plat::listFiles(paths_.installFolder).value_or(std::vector<std::u16string>());

    // Each file as a compressed copy "\name.gz" in the root folder.
    for (const auto& name : names) {
        std::vector<uint8_t> data;
        if (!plat::readWholeFile(paths_.installFolder + u"\\" + name, data))
            return stop(IDS_CANNOT_OPEN_TO_COMPRESS);
        // Checks room for the uncompressed copy, which exists beside the original until
        // file_compress replaces it with the .gz file.
        if (plat::freeStorageSpace() < data.size())
            return stop(IDS_NO_SPACE);
        std::u16string copy = u"\\" + name;
        if (!plat::writeWholeFile(copy, data.data(), data.size()))
            return stop(IDS_CANNOT_OPEN_TO_PASTE);
        file_compress(plat::wideToAnsi(copy), "wb");
        progress.advance(10);
    }

    // The loop below opens the archive with OpenAlways and appends, so records of an earlier run
    // would otherwise stay in front of the new ones.
    plat::deleteFile(ZipperPaths::kArchive);
    for (const auto& name : names) {
        std::u16string compressed = u"\\" + name + u".gz";
        std::vector<uint8_t> data;
        if (!plat::readWholeFile(compressed, data))
            return stop(IDS_CANNOT_READ_COMPRESSED);
        plat::File archive =
            plat::File::open(ZipperPaths::kArchive, plat::kFileWrite, 0, plat::FileDisposition::OpenAlways);
        if (!archive.isOpen())
            return stop(IDS_ARCHIVE_NOT_CREATED);
        if (plat::freeStorageSpace() < data.size())
            return stop(IDS_NO_SPACE);
        // Only the recorded name is cut to the limit; the compressed copy on disk is read and
        // deleted under its full name.
        std::string record = archiveRecordHeader(archiveMemberName(plat::wideToAnsi(name)), data.size());
        record.append(data.begin(), data.end());
        if (archive.appendAtEnd(record.data(), record.size()) != static_cast<int64_t>(record.size()))
            return stop(IDS_ARCHIVE_NOT_CREATED);
        archive.close();
        plat::deleteFile(compressed);
        progress.advance(10);
    }

    // file_compress deletes its input, so only the .gz form of the archive remains.
    file_compress(plat::wideToAnsi(ZipperPaths::kArchive), "wb");
    progress.advance(10);
    progress.close();
    return true;
}
