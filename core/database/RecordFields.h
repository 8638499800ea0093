#pragma once
// A connection-database record as a list of field values in property-id
// order: what the Palm-format import parses, what the export file carries, and
// what is converted to and from the record structures.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::records {

inline constexpr uint16_t kRecordKinds = 12;  // CONN_ELEM 0-11

struct FieldValue {
    bool isText = false;
    uint32_t number = 0;
    std::u16string text;

    static FieldValue ofNumber(uint32_t v) { FieldValue f; f.number = v; return f; }
    static FieldValue ofText(std::u16string t) { FieldValue f; f.isText = true; f.text = std::move(t); return f; }
};
using RecordFields = std::vector<FieldValue>;

// The field types of a record kind, in property-id order: 'I' integer, 'T'
// text. Empty for a value that is not a record kind.
std::string_view recordLayout(uint16_t kind);
// Property id of the first field of a kind: (kind + 1) * 100 + 1.
inline uint16_t firstPropertyId(uint16_t kind) { return static_cast<uint16_t>((kind + 1) * 100 + 1); }
// Position of a property id among the kind's fields; nullopt when the kind has
// no such field.
std::optional<size_t> fieldIndex(uint16_t kind, uint16_t propId);
// A record of the kind with every integer 0 and every text empty.
RecordFields emptyRecord(uint16_t kind);
// True when the values have the kind's field count and types.
bool matchesLayout(uint16_t kind, const RecordFields& record);

}  // namespace velmora::records
