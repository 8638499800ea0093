/*
 * Turns the records of one open file into parsed fields. open() reads the bytes, readHeader() must
 * follow it because header_ bounds the record walks, and then validate(), forEachRecord() and
 * tocRecords() fetch records through recordData() and hand the bytes behind the type word to the
 * record parser. validate() leaves both parsed lists in mailPresets_ and overrides_, from which
 * tocRecords() answers without parsing again; opening another file drops them.
 */
#include "core/database/PalmConnectionFile.h"

#include <algorithm>
#include <cstring>

#include "core/services/DecString.h"
#include "platform/bytes/ByteOrder.h"

using plat::bytes::readBE32;
using namespace velmora::palm;

namespace {

constexpr size_t kTypeWordSize = 4;

// The buffer holds half the stored length, so 10 stored characters leave room for 5 plain ones;
// the length unscrambleInto returns must stay within it, as it bounds the search for the NUL.
std::string unscrambleText(std::string_view stored) {
    std::string plain(stored.size() / 2, '\0');
    size_t length = Decrypt::unscrambleInto(stored, plain.data());
    // The plain text ends at its first NUL, as a C string does.
    plain.resize(static_cast<size_t>(std::find(plain.begin(), plain.begin() + static_cast<ptrdiff_t>(length), '\0') -
                                     plain.begin()));
    return plain;
}

}  // namespace

PalmConnectionFile::~PalmConnectionFile() { pdbClose(handle_); }

DWORD PalmConnectionFile::open(const char16_t* path) {
    pdbClose(handle_);
    // pdbOpen leaves the handle untouched when the path is null, so without this the destructor
    // would free the closed one again.
    handle_ = nullptr;
    mailPresets_.reset();
    overrides_.reset();
    return pdbOpen(path, &handle_, &size_);
}

bool PalmConnectionFile::readHeader() { return handle_ && pdbGetHeader(&header_, handle_, size_); }

// The span includes the type word and points into the handle's bytes: it is invalid after open()
// or destruction.
std::optional<std::span<const uint8_t>> PalmConnectionFile::recordData(DWORD number) {
    PdbRecordEntry entry;
    if (!pdbGetRecordAt(&header_, &entry, number, handle_, size_)) {
        return std::nullopt;
    }
    const uint8_t* data = pdbGetRecordData(&entry, handle_, size_);
    if (!data) {
        return std::nullopt;
    }
    return std::span<const uint8_t>(data, entry.length);
}

std::optional<ParsedRecord> PalmConnectionFile::parseFields(std::span<const FieldSpec> specs, CONN_ELEM kind,
                                                            const BYTE* start, DWORD length) {
    if (!start) {
        return std::nullopt;
    }
    return parseRecord(specs, static_cast<uint16_t>(kind), std::span<const uint8_t>(start, length), unscrambleText);
}

bool PalmConnectionFile::forEachRecord(const std::function<bool(TypedRecord&)>& visit) {
    // One record for all: each is parsed into the storage of the one before.
    TypedRecord record{0, 0, std::nullopt, true};
    for (DWORD r = 0; r < header_.numRecords; ++r) {
        auto data = recordData(r);
        if (!data || data->size() < kTypeWordSize) {
            return false;
        }
        record.number = r;
        record.type = readBE32(data->data());
        record.parsed = true;
        const bool known = isKnownRecordType(record.type);
        if (known) {
            auto type = static_cast<FileRecordType>(record.type);
            // The storage is gone after a record that was unknown or did not parse, or when the
            // visitor reset it.
            if (!record.fields) {
                record.fields.emplace();
            }
            record.parsed = parseRecordInto(*record.fields, fieldsOf(type), recordKindOf(type),
                                            data->subspan(kTypeWordSize), unscrambleText);
        }
        // A failed parse can leave the fields half filled, and an unknown type would show those of
        // the record before.
        if (!known || !record.parsed) {
            record.fields.reset();
        }
        // A visitor that stops the walk is no failure.
        if (!visit(record)) {
            return true;
        }
    }
    return true;
}

std::optional<std::vector<ParsedRecord>> PalmConnectionFile::tocRecords(TocRecordKind kind) {
    auto& kept = kind == TocRecordKind::MailPreset ? mailPresets_ : overrides_;
    if (kept) {
        return kept;
    }
    return parseTocRecords(kind);
}

std::optional<std::vector<ParsedRecord>> PalmConnectionFile::parseTocRecords(TocRecordKind kind) {
    TOCEntry toc(handle_, &header_, size_, kind == TocRecordKind::MailPreset ? kTocMailPresets : kTocOverrides);
    std::vector<ParsedRecord> records;
    for (DWORD j = 0; j < toc.count(); ++j) {
        int32_t number = toc.getRecordNo(j);
        // A negative number counts as a record that cannot be fetched. The type word is skipped
        // without a check, because the list decides the kind.
        auto data = number >= 0 ? recordData(static_cast<DWORD>(number)) : std::nullopt;
        if (!data || data->size() < kTypeWordSize) {
            return std::nullopt;
        }
        auto fields = parseRecord(fieldsOf(kind), recordKindOf(kind), data->subspan(kTypeWordSize), unscrambleText);
        if (!fields) {
            return std::nullopt;
        }
        records.push_back(std::move(*fields));
    }
    return records;
}

bool PalmConnectionFile::tocIsSound(std::span<const uint8_t> record) {
    if (record.size() < TOCEntry::kTocHeadSize) {
        return false;
    }
    uint32_t count = readBE32(record.data() + 20);
    size_t nameAt = TOCEntry::kTocHeadSize + 2 * static_cast<size_t>(count);
    // Where size_t has 32 bits, a count of 0x80000000 doubles to 0 and nameAt looks valid;
    // comparing the count itself refuses it.
    if (count > record.size() || nameAt >= record.size()) {
        return false;
    }
    return std::memchr(record.data() + nameAt, 0, record.size() - nameAt) != nullptr;
}

PalmConnectionFile::Problem PalmConnectionFile::validate() {
    mailPresets_.reset();
    overrides_.reset();
    bool anyKnown = false;
    for (DWORD r = 0; r < header_.numRecords; ++r) {
        auto data = recordData(r);
        if (!data) {
            return Problem::RecordOutsideFile;
        }
        if (data->size() < kTypeWordSize) {
            return Problem::RecordTooShort;
        }
        uint32_t type = readBE32(data->data());
        // The lists must be sound before parseTocRecords below follows them.
        if (type == TOCEntry::kTocMark && !tocIsSound(*data)) {
            return Problem::BadTableOfContents;
        }
        if (isKnownRecordType(type)) {
            if (!holdsEveryField(fieldsOf(static_cast<FileRecordType>(type)), data->subspan(kTypeWordSize))) {
                return Problem::RecordEndsEarly;
            }
            anyKnown = true;
        }
    }
    auto mailPresets = parseTocRecords(TocRecordKind::MailPreset);
    auto overrides = parseTocRecords(TocRecordKind::Override);
    if (!mailPresets || !overrides) {
        return Problem::BadTableOfContents;
    }
    if (!anyKnown) {
        return Problem::NoConnectionRecords;
    }
    // Kept only once all checks have passed, so a refused file leaves both empty.
    mailPresets_ = std::move(mailPresets);
    overrides_ = std::move(overrides);
    return Problem::None;
}
