/*
 * Describes each record kind by a string with one type letter per field, and answers questions
 * about ids, blank records and validity from that string alone. A field's place in the string plus
 * the kind's first property id gives its id, so the functions here agree as long as the strings
 * do.
 */
#include "core/database/RecordFields.h"

#include <array>

namespace velmora::records {

namespace {

// Indexed by kind, so the order of the rows counts. In ROAMING, the 'T' at position 4 is property
// 701 + 4 = 705.
constexpr std::array<std::string_view, kRecordKinds> kLayouts{
    "TTIIIIIIIIIIIITTT",             // PHONE 101-117
    "TTITTTT",                       // COUNTRY 201-207
    "TTTTTTTTTTIITTTTTTITTIIIIIII",  // ISP 301-328
    "TIIITT",                        // CONN_TYPE 401-406
    "TTTTTTT",                       // EMAIL 501-507
    "IT",                            // PROTOCOL 601-602
    "IIIITIII",                      // ROAMING 701-708
    "ITTTTTTTTIIII",                 // OVERRIDE 801-813
    "IT",                            // PROXY_SERVER 901-902
    "ITTTIII",                       // APP 1001-1007
    "IIT",                           // ACCESS 1101-1103
    "IIIIII",                        // DISABLE 1201-1206
};

}  // namespace

std::string_view recordLayout(uint16_t kind) {
    return kind < kRecordKinds ? kLayouts[kind] : std::string_view{};
}

std::optional<size_t> fieldIndex(uint16_t kind, uint16_t propId) {
    std::string_view layout = recordLayout(kind);
    uint16_t first = firstPropertyId(kind);
    // The lower bound is tested before the difference is used. For kind 2, id 311 gives 311 - 301
    // = 10, while 329 gives 28, one past the last field.
    if (layout.empty() || propId < first || propId - first >= static_cast<int>(layout.size())) {
        return std::nullopt;
    }
    return static_cast<size_t>(propId - first);
}

RecordFields emptyRecord(uint16_t kind) {
    RecordFields record;
    for (char type : recordLayout(kind)) {
        record.push_back(type == 'T' ? FieldValue::ofText({}) : FieldValue::ofNumber(0));
    }
    return record;
}

bool matchesLayout(uint16_t kind, const RecordFields& record) {
    std::string_view layout = recordLayout(kind);
    // Without the empty test, an empty record would match an unknown kind.
    if (layout.empty() || layout.size() != record.size()) {
        return false;
    }
    for (size_t i = 0; i < layout.size(); ++i) {
        if (record[i].isText != (layout[i] == 'T')) {
            return false;
        }
    }
    return true;
}

}  // namespace velmora::records
