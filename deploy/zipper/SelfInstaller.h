#pragma once
// Installing from the self-installer image: the package at the image's end
// becomes "\ZipFile.gz", then "\ZipFile", whose members are written into the
// staging folder "\ZipFile.parts" and decompressed there, each bounded by the
// size its gzip trailer announces; only when every member is unpacked do
// they move into the install folder. An install that is refused or whose
// decompression fails ends with a message and takes away everything it wrote
// and every folder it created, so the device is left as it was.

#include <string>
#include <unordered_set>
#include <vector>

#include "deploy/zipper/ZipperPaths.h"

class ProgressWindow;
class InstallUndo;

class SelfInstaller {
public:
    explicit SelfInstaller(const ZipperPaths& paths) : paths_(paths) {}

    // RunSelfInstaller: true when every member was unpacked into the install
    // folder; false after a message that ended the work: "Archive file not
    // created" when the package does not decompress, "Archive error" when a
    // member does not (the gzip line also on stderr). Nothing of a failed
    // install stays.
    bool run();

    // The member files of the archive ("name.gz"), in archive order.
    const std::vector<std::u16string>& members() const { return members_; }

private:
    bool extractPackage(ProgressWindow& progress, InstallUndo& undo);
    bool uncompressArchive(InstallUndo& undo);
    bool splitArchive(InstallUndo& undo);
    bool unpackMembers(ProgressWindow& progress);
    bool moveIntoInstallFolder(InstallUndo& undo);

    const ZipperPaths& paths_;
    std::vector<std::u16string> members_;
    std::unordered_set<std::u16string> known_;
};
