#pragma once
// Packing: every file of the install folder into "\ZipFile", gzip-compressed
// as "\ZipFile.gz" in the root folder.

#include "deploy/zipper/ZipperPaths.h"

class Packer {
public:
    explicit Packer(const ZipperPaths& paths) : paths_(paths) {}

    // True when "\ZipFile.gz" was made; false after a message that ended the
    // work. Throws GzipFailure when compression itself fails.
    bool run();

private:
    const ZipperPaths& paths_;
};
