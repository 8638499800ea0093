#pragma once
// The packer's archive ("\ZipFile"): a sequence of member records
//
//   "-"  name  "*"  size in decimal digits  "#"  size bytes of gzip data
//
// where the name is "\" + file name + ".gz" in 8-bit text. The reader works on
// the bytes of a whole archive and checks every part before it hands a
// member out: the archive comes from another device.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The longest file name a record carries (longer names are cut when packing).
inline constexpr size_t kArchiveFileNameLimit = 100;
// The most size digits a record may have.
inline constexpr size_t kArchiveSizeDigitLimit = 9;

// The member name of a file: "\" + the name cut to 100 characters + ".gz".
std::string archiveMemberName(std::string_view fileName);
// The bytes before a member's data: "-" name "*" size "#".
std::string archiveRecordHeader(std::string_view memberName, uint64_t size);
// True for a name a record may hold: "\" + a plain file name (no folders, no
// "." or "..", no characters a file name cannot have) + ".gz".
bool isSafeArchiveMemberName(std::string_view memberName);

struct ArchiveItem {
    enum class Kind {
        Member,      // a record; name and data
        StrayBytes,  // bytes where a record should start; skipped
        Damaged,     // a record that cannot be read; reading ends
    };
    Kind kind = Kind::Member;
    std::string name;               // the member name as recorded ("\x.gz")
    std::span<const uint8_t> data;  // Member: its bytes
    size_t strayCount = 0;          // StrayBytes: how many
    std::string problem;            // Damaged: what is wrong
};

class ArchiveReader {
public:
    explicit ArchiveReader(std::span<const uint8_t> archive) : archive_(archive) {}

    // The next item; false at the end of the archive (and after a damaged record).
    bool next(ArchiveItem& item);

private:
    bool damaged(ArchiveItem& item, std::string problem);

    std::span<const uint8_t> archive_;
    size_t position_ = 0;
    bool stopped_ = false;
};
