#include "core/database/FlatFileFormat.h"

#include <limits>

#include "platform/bytes/ByteOrder.h"
#include "core/database/RecordLayout.h"

namespace velmora::flatfile {

using bytes::appendBE16;
using bytes::appendBE32;
using bytes::appendLE16;
using bytes::readBE16;
using bytes::readBE32;

namespace {

// A cursor over the file that never moves past its end.
class Cursor {
public:
    explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool atEnd() const { return at_ == bytes_.size(); }
    size_t left() const { return bytes_.size() - at_; }
    std::optional<std::span<const uint8_t>> take(uint64_t n) {
        if (n > left()) {
            return std::nullopt;
        }
        auto out = bytes_.subspan(at_, static_cast<size_t>(n));
        at_ += static_cast<size_t>(n);
        return out;
    }
    std::optional<uint16_t> be16() {
        auto b = take(2);
        return b ? std::optional<uint16_t>(readBE16(b->data())) : std::nullopt;
    }
    std::optional<uint32_t> be32() {
        auto b = take(4);
        return b ? std::optional<uint32_t>(readBE32(b->data())) : std::nullopt;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

bool readRecord(Cursor& cursor, const RecordLayout& layout, FlatRecord& record) {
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
        auto units = cursor.take(2u * *length);
        if (!units) {
            return false;
        }
        std::u16string text(*length, u'\0');
        for (size_t u = 0; u < *length; ++u) {
            text[u] = static_cast<char16_t>((*units)[2 * u] | ((*units)[2 * u + 1] << 8));
        }
        record.push_back(plat::Property::ofText(field.propId, std::move(text)));
    }
    return true;
}

bool isInteger(plat::PropType type) {
    return type == plat::PropType::UI4 || type == plat::PropType::I4 || type == plat::PropType::UI2 ||
           type == plat::PropType::I2;
}

}  // namespace

std::optional<uint64_t> rawSectionBytes(uint16_t id, uint32_t count) {
    switch (id) {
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
    for (size_t i = 0; i < record.size(); ++i) {
        const FieldLayout& field = layout->fields[i];
        const plat::Property& p = record[i];
        bool fits = p.id == field.propId &&
                    (field.type == FieldType::Integer ? isInteger(p.type)
                                                      : p.type == plat::PropType::String &&
                                                            p.text.size() <= std::numeric_limits<uint16_t>::max());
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
    Cursor cursor(file);
    if (cursor.atEnd()) {
        return ParseResult::Empty;
    }
    FlatRecord record;
    while (!cursor.atEnd()) {
        auto version = cursor.be16();
        auto id = cursor.be16();
        auto count = cursor.be32();
        if (!version || !id || !count) {
            return ParseResult::Truncated;
        }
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
