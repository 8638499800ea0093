// Offline replies come from the proxy and from imported files. The input is a
// record set: the import walks it as the content handler does, with page files
// made in a folder of the device and no offline store, and every field reader
// is asked about each top-level record. A stored record list is read from the
// same bytes. Nothing may be read outside the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "browser/OfflineRecordFields.h"
#include "browser/OfflineReplyImport.h"
#include "browser/OfflineStore.h"
#include "platform/fs/File.h"

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

void readFields(const uint8_t* record, size_t size) {
    if (auto list = qvrweb::StatusListIds(record, size)) {
        check(list->firstCount <= list->ids.size());
    }
    qvrweb::ReplyStartFields(record, size);
    qvrweb::PackageHeaderIsValid(record, size);
    if (auto name = qvrweb::PageFileName(record, size)) {
        check(name->size() < size);
        if (auto path = qvrweb::OfflineReplyImport::PageFilePath(u"\\Import", *name)) {
            check(path->size() <= qvrweb::OfflineReplyImport::kMaxPathLength);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool folder = (plat::createDirectory(u"\\Import"), true);
    (void)folder;

    const auto list = qvrweb::ParseOfflineRecordList(std::vector<uint8_t>(data, data + size));
    check(!list || 4 + list->size() * 8 == size);

    qvrweb::OfflineReplyImport import(nullptr, u"\\Import");
    size_t at = 0;
    while (at < size) {
        readFields(data + at, size - at);
        const uint32_t length = qvrweb::CheckedRecordLength(data + at, size - at);
        if (!import.processTopLevel(data + at, size - at) || length == 0) {
            break;
        }
        check(length <= size - at);
        at += length;
    }
    return 0;
}
