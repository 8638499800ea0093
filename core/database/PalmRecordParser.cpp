/*
 * Fills the property list of one record kind from the texts of a file record. parseRecordInto
 * first splits the bytes into as many texts as the table has entries, then empties the record,
 * then walks table and texts in step, writing each text by its encoding through setText or
 * setNumber. Both find the field by id and fail when it is absent or of the other type, which
 * fails the record. parseRecord does the same into a new record; holdsEveryField only checks that
 * the texts are there.
 */
#include "core/database/PalmRecordParser.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/database/RecordLayout.h"
#include "platform/bytes/ByteOrder.h"
#include "platform/text/WideText.h"

namespace velmora::palm {

namespace {

// Splits the record into its NUL-terminated texts, as many as asked for.
std::optional<std::vector<std::string_view>> splitTexts(std::span<const uint8_t> bytes, size_t wanted) {
    // The views point into the record's bytes and copy nothing. Asked for 3, the bytes 12 NUL NUL
    // ab NUL give "12", an empty text and "ab"; texts beyond those wanted are ignored.
    std::vector<std::string_view> texts;
    texts.reserve(wanted);
    size_t at = 0;
    while (texts.size() < wanted) {
        if (at >= bytes.size()) {
            return std::nullopt;
        }
        const uint8_t* start = bytes.data() + at;
        const void* nul = std::memchr(start, 0, bytes.size() - at);
        if (!nul) {
            return std::nullopt;
        }
        size_t length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - start);
        texts.emplace_back(reinterpret_cast<const char*>(start), length);
        at += length + 1;
    }
    return texts;
}

plat::Property emptyField(const FieldLayout& field) {
    return field.type == FieldType::Integer ? plat::Property::ofU32(field.propId, 0)
                                            : plat::Property::ofText(field.propId, {});
}

// True when `p` can be emptied into the field: same id and type.
bool holdsField(const plat::Property& p, const FieldLayout& field) {
    auto type = field.type == FieldType::Integer ? plat::PropType::UI4 : plat::PropType::String;
    // A visitor may have changed the record; a field marked missing or holding a blob is not
    // reused.
    return p.id == field.propId && p.type == type && !p.missing && p.blob.empty();
}

// Makes `record` the kind's record with every integer 0 and every text empty.
// A record that already holds the kind's fields (and perhaps more after them)
// keeps its storage, its texts their capacity: parsing record after record
// into one allocates almost nothing.
void resetToEmptyRecord(const RecordLayout& layout, ParsedRecord& record) {
    const size_t count = layout.fields.size();
    bool reusable = record.size() >= count;
    for (size_t i = 0; reusable && i < count; ++i) {
        reusable = holdsField(record[i], layout.fields[i]);
    }
    if (!reusable) {
        record.clear();
        // Room for one more: the derived property a writer stores with the
        // fields (LookupKeys.h) is added without moving them.
        record.reserve(count + 1);
        for (const FieldLayout& field : layout.fields) {
            record.push_back(emptyField(field));
        }
        return;
    }
    // Cuts off what was appended behind the fields; the size is at least count here.
    record.resize(count);
    for (plat::Property& p : record) {
        p.integer = 0;
        p.text.clear();
    }
}

plat::Property* fieldOf(ParsedRecord& record, uint16_t propId) {
    // The fields are in property-id order (emptyRecord): a binary search.
    auto at = std::lower_bound(record.begin(), record.end(), propId,
                               [](const plat::Property& p, uint16_t id) { return p.id < id; });
    if (at != record.end() && at->id == propId) {
        return &*at;
    }
    // Reached when the id is absent or the record is not in id order, which the binary search
    // needs.
    for (auto& p : record) {
        if (p.id == propId) {
            return &p;
        }
    }
    return nullptr;
}

bool setNumber(ParsedRecord& record, uint16_t propId, int32_t value) {
    plat::Property* p = fieldOf(record, propId);
    if (!p || p->type != plat::PropType::UI4) {
        return false;
    }
    // A negative value keeps its bit pattern: -1 is stored as 0xFFFFFFFF.
    p->integer = static_cast<uint32_t>(value);
    return true;
}

// Sets a text field to 8-bit text, widened as it is.
bool setText(ParsedRecord& record, uint16_t propId, std::string_view ansi) {
    plat::Property* p = fieldOf(record, propId);
    if (!p || p->type != plat::PropType::String) {
        return false;
    }
    plat::ansiToWide(ansi, p->text);
    return true;
}

}  // namespace

// Accepts just what splitTexts accepts, without building the list; the two must stay in agreement,
// because a file is validated by this one and parsed by the other.
bool holdsEveryField(std::span<const FieldSpec> specs, std::span<const uint8_t> fields) {
    size_t at = 0;
    for (size_t i = 0; i < specs.size(); ++i) {
        if (at >= fields.size()) {
            return false;
        }
        const void* nul = std::memchr(fields.data() + at, 0, fields.size() - at);
        if (!nul) {
            return false;
        }
        at = static_cast<size_t>(static_cast<const uint8_t*>(nul) - fields.data()) + 1;
    }
    return true;
}

// The kinds number the proxy server 8, not 7 as the file does, since 7 is the kind of the
// overrides.
uint16_t recordKindOf(FileRecordType type) {
    switch (type) {
    case FileRecordType::Phone: return 0;
    case FileRecordType::Country: return 1;
    case FileRecordType::Isp: return 2;
    case FileRecordType::ConnType: return 3;
    case FileRecordType::Protocol: return 5;
    case FileRecordType::Roaming: return 6;
    case FileRecordType::ProxyServer: return 8;
    }
    return kConnElemCount;
}

uint16_t recordKindOf(TocRecordKind kind) { return kind == TocRecordKind::MailPreset ? 4 : 7; }

// Skips leading white space, takes one sign and reads digits up to the first other character: "
// -42x" gives -42 and a text without digits 0. Unsigned arithmetic makes large values wrap instead
// of overflowing: "4294967297" gives 1.
int32_t parsePlainNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    }
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// "ABCD" becomes 0x41424344; characters after the fourth are ignored and a shorter code gives 0.
uint32_t packDeviceCode(std::string_view code) {
    if (code.size() < 4) {
        return 0;
    }
    // The four characters in order, the first the highest byte.
    return plat::bytes::readBE32(reinterpret_cast<const uint8_t*>(code.data()));
}

std::optional<ParsedRecord> parseRecord(std::span<const FieldSpec> specs, uint16_t kind,
                                        std::span<const uint8_t> fields, const Unscrambler& unscramble) {
    ParsedRecord record;
    if (!parseRecordInto(record, specs, kind, fields, unscramble)) {
        return std::nullopt;
    }
    return record;
}

// On false the record is unchanged if the kind or the texts were missing, but may be half filled
// if a field was refused.
bool parseRecordInto(ParsedRecord& record, std::span<const FieldSpec> specs, uint16_t kind,
                     std::span<const uint8_t> fields, const Unscrambler& unscramble) {
    const RecordLayout* layout = recordLayout(kind);
    auto texts = splitTexts(fields, specs.size());
    if (!layout || !texts) {
        return false;
    }
    // Fields the table does not name stay 0 or empty; without this a reused record would keep
    // values of the one before.
    resetToEmptyRecord(*layout, record);
    bool ok = true;
    for (size_t i = 0; i < specs.size() && ok; ++i) {
        const FieldSpec& spec = specs[i];
        std::string_view text = (*texts)[i];
        switch (spec.encoding) {
        case FieldEncoding::Skipped: break;
        case FieldEncoding::PlainNumber: ok = setNumber(record, spec.propId, parsePlainNumber(text)); break;
        case FieldEncoding::Text: ok = setText(record, spec.propId, text); break;
        case FieldEncoding::ScrambledNumber:
            ok = setNumber(record, spec.propId, parsePlainNumber(unscramble(text)));
            break;
        case FieldEncoding::TextAndNumber:
            // The text "44" is stored as it is and as the number 44.
            ok = setText(record, spec.propId, text) && setNumber(record, spec.second, parsePlainNumber(text));
            break;
        case FieldEncoding::DeviceCode: {
            auto code = static_cast<int32_t>(packDeviceCode(unscramble(text)));
            ok = setNumber(record, spec.propId, code) && setNumber(record, spec.second, code);
            break;
        }
        case FieldEncoding::UnscrambledText: ok = setText(record, spec.propId, unscramble(text)); break;
        case FieldEncoding::ImapFlag:
            // Other texts, an empty one too, leave the server in the POP field.
            if (!text.empty() && text[0] == '1') {
                plat::Property* pop = fieldOf(record, kPopServer);
                plat::Property* imap = fieldOf(record, kImapServer);
                ok = pop && imap;
                if (ok) {
                    std::swap(imap->text, pop->text);  // both keep a buffer
                    pop->text.clear();
                }
            }
            break;
        }
    }
    return ok;
}

}  // namespace velmora::palm
