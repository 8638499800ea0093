#pragma once
// The records of offline replies, read with every length and offset checked:
// they come from the proxy, or from a stored or imported file.
//
//   kind 5    a package: fixed header of 12 bytes, then children, each of
//             kind 129 (from offset 4: a Palm database header of type
//             "OPkg") or kind 130 (from offset 8: one embedded record)
//   kind 14   starts a page file: its 8-bit name, NUL-terminated, from offset 8
//   kind 15   starts the reply to a kept request: record count at 4, error
//             code at 6, request id at 8 (16 bits each)
//   kind 16   status list: counts A at 4 and B at 6, then from offset 8
//             A + B request ids (16 bits each)
// Multi-byte fields are big-endian; in the long form every field at offset 4
// or more sits 4 bytes further on, and filler follows the fixed fields.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qvrweb {

inline constexpr uint8_t kOfflineKindPackage = 5;
inline constexpr uint8_t kOfflineKindPageFile = 14;
inline constexpr uint8_t kOfflineKindReplyStart = 15;
inline constexpr uint8_t kOfflineKindStatusList = 16;
inline constexpr uint8_t kOfflineKindPackageHeader = 129;
inline constexpr uint8_t kOfflineKindPackageRecord = 130;

// The record's total length when its header and whole length lie within
// `size` bytes (a long-form header needs 8); 0 otherwise.
uint32_t CheckedRecordLength(const uint8_t* record, size_t size);

// Where the bytes from fixed offset `offset` (4 or more) start, counted from
// the record's start: the long form and the filler taken into account.
uint32_t RecordDataOffset(const uint8_t* record, uint32_t offset);

struct ReplyStart {
    uint16_t recordCount = 0;
    uint16_t errorCode = 0;
    uint16_t requestId = 0;
};
std::optional<ReplyStart> ReplyStartFields(const uint8_t* record, size_t size);

struct StatusList {
    size_t firstCount = 0;      // A: the ids listed first
    std::vector<uint16_t> ids;  // A + B ids
};
std::optional<StatusList> StatusListIds(const uint8_t* record, size_t size);

// The file name of a kind-14 record; nullopt without a terminator inside it.
std::optional<std::string> PageFileName(const uint8_t* record, size_t size);

// The Palm header of a kind-129 child says "OPkg".
bool PackageHeaderIsValid(const uint8_t* record, size_t size);

}  // namespace qvrweb
