#pragma once
// Files the records of an offline reply, one top-level record at a time, in
// the order they arrive. A current item is carried from record to record:
// none, a page file (kind 14 opens "<name>.bxd" in My Documents) or the reply
// to a kept request (kind 15, filed in the offline store). Status lists
// (kind 16) mark kept requests; every other record is content of the current
// item. A package (kind 5) brings its records embedded in kind-130 children;
// a package whose Palm header (kind 129) is not of type "OPkg" stops the import.
//
// The records are outside input: each length is checked against what is left
// of its record set or parent before anything in it is read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "browser/OfflineStore.h"
#include "platform/fs/File.h"

namespace qvrweb {

class OfflineReplyImport {
public:
    // Page files go to `folder` (a device path without trailing backslash).
    OfflineReplyImport(OfflineStore* store, std::u16string folder);
    ~OfflineReplyImport();
    OfflineReplyImport(const OfflineReplyImport&) = delete;
    OfflineReplyImport& operator=(const OfflineReplyImport&) = delete;

    // Processes the top-level record at `record`, which has `size` bytes left
    // in its set. False when the import must stop.
    bool processTopLevel(const uint8_t* record, size_t size);
    // Closes the current item.
    void close();

    // The longest full name of a file the import makes.
    static constexpr size_t kMaxPathLength = 259;
    // "<folder>\<name>.bxd" with the name cut so that the whole has at most
    // kMaxPathLength characters; nullopt when even an empty name is too long
    // or the name could leave the folder or holds characters no file name may.
    static std::optional<std::u16string> PageFilePath(std::u16string_view folder, std::string_view name);

private:
    enum class Item { None, PageFile, Reply };

    void process(const uint8_t* record, uint32_t length);
    void openPageFile(const uint8_t* record, uint32_t length);
    void writeToPageFile(const uint8_t* record, uint32_t length);

    OfflineStore* store_;
    std::u16string folder_;
    Item item_ = Item::None;
    plat::File file_;  // closed when the page file could not be made
    plat::ObjectId reply_ = 0;
};

}  // namespace qvrweb
