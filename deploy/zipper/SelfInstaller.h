#pragma once
// Installing from the self-installer image: the package at the image's end
// becomes "\ZipFile.gz", then "\ZipFile", whose members are written into the
// install folder and decompressed there.

#include <string>
#include <vector>

#include "deploy/zipper/ZipperPaths.h"

class ProgressWindow;

class SelfInstaller {
public:
    explicit SelfInstaller(const ZipperPaths& paths) : paths_(paths) {}

    // RunSelfInstaller: true when every member was unpacked; false after a
    // message that ended the work. Throws GzipFailure when decompression
    // itself fails.
    bool run();

    // The member files written into the install folder, in archive order.
    const std::vector<std::u16string>& members() const { return members_; }

private:
    bool extractPackage(ProgressWindow& progress);
    bool splitArchive();
    bool unpackMembers(ProgressWindow& progress);

    const ZipperPaths& paths_;
    std::vector<std::u16string> members_;
};
