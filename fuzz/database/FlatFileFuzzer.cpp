// Feeds arbitrary bytes to the export file's reader, its pre-scan and its
// import (the first byte chooses the overrides and corporate flags).

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/database/FlatFileFormat.h"
#include "core/database/FlatFileImport.h"
#include "platform/fs/File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    velmora::flatfile::FlatFileVisitor ignore;
    velmora::flatfile::parseFlatFile(std::span<const uint8_t>(data, size), ignore);
    if (size == 0) {
        return 0;
    }
    const char16_t* path = u"\\fuzz.dat";
    if (!plat::writeWholeFile(path, data + 1, size - 1)) {
        return 0;
    }
    LONG type = 0;
    GetImportingDBType(path, &type);
    MakeDatabaseFromFlatFile(path, data[0] & 1, (data[0] >> 1) & 1);
    return 0;
}
