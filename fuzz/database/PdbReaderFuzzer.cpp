// Feeds arbitrary bytes to the Palm-format reader as a file and walks every
// record and every table of contents it offers.

#include <cstddef>
#include <cstdint>

#include "core/database/PalmDatabaseReader.h"
#include "core/database/TOCEntry.h"
#include "platform/fs/File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char16_t* path = u"\\fuzz.pdb";
    if (!plat::writeWholeFile(path, data, size)) {
        return 0;
    }
    PdbHandle* handle = nullptr;
    DWORD fileSize = 0;
    if (pdbOpen(path, &handle, &fileSize) != 0) {
        return 0;
    }
    PilotDatabaseHeader header;
    if (pdbGetHeader(&header, handle, fileSize)) {
        // Volatile, so the compiler must keep the reads that feed it.
        volatile uint8_t sink = 0;
        // With numRecords 3, i runs from 0 to 3: the index just past the last record is asked for
        // as well.
        for (DWORD i = 0; i <= header.numRecords; ++i) {
            PdbRecordEntry entry;
            if (!pdbGetRecordAt(&header, &entry, i, handle, fileSize)) {
                continue;
            }
            const uint8_t* record = pdbGetRecordData(&entry, handle, fileSize);
            if (record && entry.length > 0) {
                // Touching the first and last byte probes both ends of the record; the length
                // check above keeps length - 1 from wrapping at zero.
                sink = sink ^ record[0] ^ record[entry.length - 1];
            }
        }
        // Runs from one below zero to one above kTocOverrides, so kinds outside that range are
        // tried too.
        for (int32_t kind = -1; kind <= kTocOverrides + 1; ++kind) {
            TOCEntry toc(handle, &header, fileSize, kind);
            // Also asks for the entry at count(), one past the last.
            for (DWORD j = 0; j <= toc.count(); ++j) {
                sink = sink ^ static_cast<uint8_t>(toc.getRecordNo(j));
            }
            if (toc.tail()) {
                sink = sink ^ *toc.tail();
            }
        }
        (void)sink;
    }
    pdbClose(handle);
    return 0;
}
