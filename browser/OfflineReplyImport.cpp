/*
 * Sorts incoming records by kind and carries the current item from one record to the next.
 * processTopLevel cuts the set or package into single records with checked lengths and passes each
 * to process, which either starts an item, marks a status list or appends content to the item
 * under way. Content has no address of its own, so the records must come in their original order.
 * Results of the store calls are ignored: a record that can't be filed doesn't stop the import.
 */
#include "browser/OfflineReplyImport.h"

#include <utility>

#include "browser/OfflineRecordFields.h"
#include "engine/browser/page/PageRecord.h"
#include "platform/text/WideText.h"

namespace qvrweb {

OfflineReplyImport::OfflineReplyImport(OfflineStore* store, std::u16string folder)
    : store_(store), folder_(std::move(folder)) {}

OfflineReplyImport::~OfflineReplyImport() { close(); }

// Runs before each new item and on destruction, so content can't reach the file or reply of an
// earlier item.
void OfflineReplyImport::close() {
    file_.close();
    item_ = Item::None;
    reply_ = 0;
}

std::optional<std::u16string> OfflineReplyImport::PageFilePath(std::u16string_view folder, std::string_view name) {
    constexpr std::u16string_view kExtension = u".bxd";
    // Also keeps the subtraction for `room` from wrapping. A folder of 254 characters just passes
    // (254 + 1 + 4 = 259) and leaves no room for the name.
    if (folder.size() + 1 + kExtension.size() > kMaxPathLength) {
        return std::nullopt;
    }
    std::u16string wide = plat::ansiToWide(name);
    if (wide == u"." || wide == u"..") {
        return std::nullopt;
    }
    for (char16_t c : wide) {
        if (c < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) {
            return std::nullopt;
        }
    }
    // A folder of 20 characters leaves 259 - 20 - 1 - 4 = 234 for the name. Long names that agree
    // up to the cut get the same path.
    const size_t room = kMaxPathLength - folder.size() - 1 - kExtension.size();
    if (wide.size() > room) {
        wide.resize(room);
    }
    std::u16string path(folder);
    path += u'\\';
    path += wide;
    path += kExtension;
    return path;
}

bool OfflineReplyImport::processTopLevel(const uint8_t* record, size_t size) {
    const uint32_t length = CheckedRecordLength(record, size);
    if (length == 0) {
        return false;  // the rest of the set can't be told apart
    }
    if (record[0] != kOfflineKindPackage) {
        process(record, length);
        return true;
    }
    uint32_t at = RecordDataOffset(record, 12);
    while (at < length) {
        const uint8_t* child = record + at;
        // The child is measured against what is left of its package. A result other than 0 is at
        // least 4 and at most that rest, so `at` advances and never passes `length`.
        const uint32_t childLength = CheckedRecordLength(child, length - at);
        if (childLength == 0) {
            break;  // the package's remaining children are unreadable
        }
        if (child[0] == kOfflineKindPackageHeader) {
            // Stops the import, but records handled earlier in the package stay filed.
            if (!PackageHeaderIsValid(child, childLength)) {
                return false;
            }
        } else if (child[0] == kOfflineKindPackageRecord) {
            const uint32_t start = RecordDataOffset(child, 8);
            if (start < childLength) {
                const uint32_t embedded = CheckedRecordLength(child + start, childLength - start);
                if (embedded != 0) {
                    // process doesn't unpack packages, so an embedded record of kind 5 counts as
                    // plain content.
                    process(child + start, embedded);
                }
            }
        }
        at += childLength;
    }
    return true;
}

void OfflineReplyImport::process(const uint8_t* record, uint32_t length) {
    switch (record[0]) {
    case kOfflineKindPageFile:
        close();
        openPageFile(record, length);
        break;
    case kOfflineKindReplyStart:
        close();
        item_ = Item::Reply;
        // reply_ is 0 after close() and is set only when the id names a kept request. Otherwise it
        // stays 0 and the store refuses the content records that follow.
        OfflineStoreAddReply(store_, &reply_, record, length);
        break;
    // The current item stays open, so content after a status list still belongs to it.
    case kOfflineKindStatusList: OfflineStoreMarkStatus(store_, record, length); break;
    default:
        if (item_ == Item::PageFile) {
            writeToPageFile(record, length);
        } else if (item_ == Item::Reply && qvr::CheckRecordSet(record, length) == qvr::kRecordOk) {
            OfflineStoreAddReply(store_, &reply_, record, length);
        }
        break;
    }
}

void OfflineReplyImport::openPageFile(const uint8_t* record, uint32_t length) {
    const auto name = PageFileName(record, length);
    const auto path = name ? PageFilePath(folder_, *name) : std::nullopt;
    if (!path) {
        return;  // skipped: its content goes with the current item, which is none
    }
    item_ = Item::PageFile;
    // An existing file of that name is replaced. If opening fails the item is still PageFile, and
    // its content is dropped by the isOpen test.
    file_ = plat::File::open(*path, plat::kFileWrite, plat::kShareRead, plat::FileDisposition::CreateAlways);
}

void OfflineReplyImport::writeToPageFile(const uint8_t* record, uint32_t length) {
    if (!file_.isOpen()) {
        return;
    }
    static const uint8_t kZeros[4] = {0, 0, 0, 0};
    file_.write(record, length);
    // Pads each record to a multiple of 4 bytes: a record of 10 bytes is followed by 2 zeros, one
    // of 12 by none.
    if (length % 4 != 0) {
        file_.write(kZeros, 4 - length % 4);
    }
}

}  // namespace qvrweb
