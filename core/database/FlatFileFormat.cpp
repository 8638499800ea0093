/*
 * Encodes section headers and records into a growing byte buffer, and walks a file held in memory,
 * handing what it finds to a visitor. Both directions follow the field list recordLayout gives for
 * a kind, so changing a layout changes what is written and what is accepted alike. Nothing in the
 * stream marks where a record ends, so a field read with the wrong width would shift everything
 * after it.
 */
#include "core/database/FlatFileFormat.h"

#include <limits>

#include "core/database/RecordLayout.h"
#include "platform/bytes/ByteOrder.h"

namespace velmora::flatfile {

using plat::bytes::appendBE16;
using plat::bytes::appendBE32;
using plat::bytes::appendLE16;
using plat::bytes::readLE16;

namespace {

// On false the record may hold the fields read before the data ran out, so the caller must not use
// it.
bool readRecord(plat::bytes::ByteReader& cursor, const RecordLayout& layout, FlatRecord& record) {
    record.clear();
    for (const FieldLayout& field : layout.fields) {
        if (field.type == FieldType::Integer) {
            auto v = cursor.be32();
            if (!v) {
                return false;
            }
            record.push_back(plat::Property::ofU32(field.propId, *v));
            continue;
        }
        auto length = cursor.be16();
        if (!length) {
            return false;
        }
        // The length counts code units, not bytes: "AB" is stored as 00 02 41 00 42 00, so length
        // 2 takes 4 bytes. The largest length, 65535, takes 131070.
        auto units = cursor.take(2u * *length);
        if (!units) {
            return false;
        }
        std::u16string text(*length, u'\0');
        for (size_t u = 0; u < *length; ++u) {
            text[u] = static_cast<char16_t>(readLE16(units->data() + 2 * u));
        }
        record.push_back(plat::Property::ofText(field.propId, std::move(text)));
    }
    return true;
}

// Narrower and signed integers are accepted too; each is written as four bytes and comes back from
// readRecord as UI4.
bool isInteger(plat::PropType type) {
    return type == plat::PropType::UI4 || type == plat::PropType::I4 || type == plat::PropType::UI2 ||
           type == plat::PropType::I2;
}

}  // namespace

std::optional<uint64_t> rawSectionBytes(uint16_t id, uint32_t count) {
    switch (id) {
    // Only for the logo is the count a byte length; the other raw sections have a fixed size
    // whatever their count says.
    case SECTION_APP_FILE: return count;
    case SECTION_VPN_CONFIG: return kVpnConfigBytes;
    case SECTION_SECURITY_CONFIG: return kSecurityConfigBytes;
    case SECTION_WINS_CONFIG: return kWinsConfigBytes;
    case SECTION_USER_LEVEL: return kUserLevelBytes;
    default: return std::nullopt;
    }
}

bool isKnownSection(uint16_t id) { return id < kRecordSectionCount || rawSectionBytes(id, 0).has_value(); }

void appendSectionHeader(std::vector<uint8_t>& out, uint16_t id, uint32_t count) {
    appendBE16(out, kFormatVersion);
    appendBE16(out, id);
    appendBE32(out, count);
}

bool appendRecord(std::vector<uint8_t>& out, uint16_t kind, const FlatRecord& record) {
    const RecordLayout* layout = kind < kRecordSectionCount ? recordLayout(kind) : nullptr;
    if (!layout || layout->fields.size() != record.size()) {
        return false;
    }
    // All fields are checked before the first byte is appended, so a refused record leaves out
    // untouched. Merging the two loops would leave half a record behind.
    for (size_t i = 0; i < record.size(); ++i) {
        const FieldLayout& field = layout->fields[i];
        const plat::Property& p = record[i];
        bool fits = p.id == field.propId &&
                    (field.type == FieldType::Integer
                         ? isInteger(p.type)
                         : p.type == plat::PropType::String && p.text.size() <= std::numeric_limits<uint16_t>::max());
        if (!fits) {
            return false;
        }
    }
    for (const auto& p : record) {
        if (p.type != plat::PropType::String) {
            appendBE32(out, static_cast<uint32_t>(p.integer));
            continue;
        }
        appendBE16(out, static_cast<uint16_t>(p.text.size()));
        for (char16_t unit : p.text) {
            appendLE16(out, unit);
        }
    }
    return true;
}

ParseResult parseFlatFile(std::span<const uint8_t> file, FlatFileVisitor& visitor) {
    plat::bytes::ByteReader cursor(file);
    if (cursor.atEnd()) {
        return ParseResult::Empty;
    }
    // One record is reused for the whole walk, so a visitor that wants to keep it must copy it.
    FlatRecord record;
    while (!cursor.atEnd()) {
        auto version = cursor.be16();
        auto id = cursor.be16();
        auto count = cursor.be32();
        if (!version || !id || !count) {
            return ParseResult::Truncated;
        }
        // A header 00 01 00 05 00 00 00 02 means version 1, kind 5 and two records.
        if (*version != kFormatVersion) {
            return ParseResult::BadVersion;
        }
        if (!isKnownSection(*id)) {
            return ParseResult::UnknownSection;
        }
        if (!visitor.section(*id, *count)) {
            return ParseResult::Stopped;
        }
        if (*id < kRecordSectionCount) {
            const RecordLayout& layout = *recordLayout(*id);
            // The count comes from the file and reserves no memory; if it is too high, the walk
            // ends as Truncated when the bytes run out. Records delivered before that are not
            // taken back, so a visitor must not treat them as final until Complete is returned.
            for (uint32_t i = 0; i < *count; ++i) {
                if (!readRecord(cursor, layout, record)) {
                    return ParseResult::Truncated;
                }
                if (!visitor.record(*id, record)) {
                    return ParseResult::Stopped;
                }
            }
            continue;
        }
        // The size is present here: isKnownSection accepted the id, and the record kinds were
        // handled above.
        auto content = cursor.take(*rawSectionBytes(*id, *count));
        if (!content) {
            return ParseResult::Truncated;
        }
        if (!visitor.raw(*id, *content)) {
            return ParseResult::Stopped;
        }
    }
    return ParseResult::Complete;
}

}  // namespace velmora::flatfile
