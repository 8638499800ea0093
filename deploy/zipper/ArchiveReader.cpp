/*
 * Writes record headers and walks an archive record by record, using the same name limit on both
 * sides. Each call of next starts at position_ and yields one item: a run of stray bytes, a whole
 * member or a damaged record. After damage stopped_ ends the walk for good, because the start of
 * the next record can no longer be known. Member data is a view into the archive, so the archive's
 * bytes must outlive the items.
 */
#include "deploy/zipper/ArchiveReader.h"

namespace {

constexpr size_t kMemberNameLimit = 1 + kArchiveFileNameLimit + 3;  // "\" name ".gz"

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

std::string archiveMemberName(std::string_view fileName) {
    return "\\" + std::string(fileName.substr(0, kArchiveFileNameLimit)) + ".gz";
}

// Member "\a.gz" with 12 bytes gives "-\a.gz*12#"; the 12 bytes follow directly.
std::string archiveRecordHeader(std::string_view memberName, uint64_t size) {
    return "-" + std::string(memberName) + "*" + std::to_string(size) + "#";
}

bool isSafeArchiveMemberName(std::string_view memberName) {
    if (memberName.size() > kMemberNameLimit || memberName.empty() || memberName[0] != '\\' ||
        !endsWith(memberName, ".gz"))
        return false;
    // The checks above ensure at least four characters, so the subtraction cannot wrap. For
    // "\a.gz" it takes 5 - 4 = 1 character, "a".
    std::string_view fileName = memberName.substr(1, memberName.size() - 4);
    if (fileName.empty() || fileName.find_first_not_of('.') == std::string_view::npos)
        return false;  // "", ".", "..", "..."
    for (unsigned char c : memberName.substr(1)) {
        if (c < 0x20 || c == 0x7F)
            return false;
        switch (c) {
        case '\\':
        case '/':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|': return false;
        default: break;
        }
    }
    // The device drops trailing dots and spaces, which would let two names meet.
    return fileName.back() != '.' && fileName.back() != ' ' && fileName.front() != ' ';
}

// Returns true so that the caller still receives this item with its problem; the next call of next
// returns false.
bool ArchiveReader::damaged(ArchiveItem& item, std::string problem) {
    item.kind = ArchiveItem::Kind::Damaged;
    item.problem = std::move(problem);
    stopped_ = true;
    return true;
}

bool ArchiveReader::next(ArchiveItem& item) {
    item = ArchiveItem();
    if (stopped_ || position_ >= archive_.size())
        return false;

    if (archive_[position_] != '-') {
        size_t start = position_;
        while (position_ < archive_.size() && archive_[position_] != '-')
            ++position_;
        item.kind = ArchiveItem::Kind::StrayBytes;
        item.strayCount = position_ - start;
        return true;
    }
    ++position_;

    size_t nameStart = position_;
    // The bound keeps a missing "*" from pulling the rest of the archive into the name. The scan
    // may take one character over the limit; a 105-character name ending right there is then
    // refused by isSafeArchiveMemberName.
    while (position_ < archive_.size() && archive_[position_] != '*' && position_ - nameStart <= kMemberNameLimit)
        ++position_;
    if (position_ >= archive_.size())
        return damaged(item, "name without end");
    if (archive_[position_] != '*')
        return damaged(item, "name too long");
    item.name.assign(reinterpret_cast<const char*>(archive_.data() + nameStart), position_ - nameStart);
    ++position_;
    if (!isSafeArchiveMemberName(item.name))
        return damaged(item, "unsafe name");

    uint64_t size = 0;
    size_t digits = 0;
    while (position_ < archive_.size() && archive_[position_] != '#') {
        uint8_t c = archive_[position_];
        if (c < '0' || c > '9')
            return damaged(item, "size not a number");
        // Nine digits give at most 999999999, so neither the sum nor the later cast to size_t can
        // overflow.
        if (++digits > kArchiveSizeDigitLimit)
            return damaged(item, "size too long");
        size = size * 10 + (c - '0');
        ++position_;
    }
    if (position_ >= archive_.size())
        return damaged(item, "size without end");
    if (digits == 0)
        return damaged(item, "size missing");
    ++position_;

    // Compared with the bytes left rather than adding size to position_, which keeps the check
    // free of overflow. A size of 0 is accepted and gives an empty member.
    if (size > archive_.size() - position_)
        return damaged(item, "data cut short");
    item.kind = ArchiveItem::Kind::Member;
    item.data = archive_.subspan(position_, static_cast<size_t>(size));
    position_ += static_cast<size_t>(size);
    return true;
}
