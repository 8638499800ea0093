#pragma once
// How each connection-database record structure maps onto the properties of
// its property database: one table entry per field, in property-id order.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/ConnectionRecords.h"
#include "platform/objectstore/PropertyDatabase.h"

enum class FieldType : uint8_t { Integer, Text };

struct FieldLayout {
    uint16_t propId;
    FieldType type;
    uint16_t offset;  // bytes from the start of the structure
    uint16_t width;   // texts: characters including the NUL
    bool scrambled;
    const char* name;  // the member's name, for tools
};

struct RecordLayout {
    CONN_ELEM kind;
    const char* typeName;          // "PHONE"
    const char16_t* databaseName;  // u"QVR_PHONE_DB"
    size_t size;                   // sizeof the structure
    std::span<const FieldLayout> fields;
    size_t minStoredFields;  // fields a stored record must hold; the rest read as 0
    uint16_t keyPropId;      // property of the (first) sort order
    uint16_t textKeyPropId;  // text field searched by FindString, 0 = none
};

// The layout of a single kind; nullptr for ELEM_ALL and values out of range.
const RecordLayout* recordLayout(DWORD kind);

// The sort orders a kind's database is created with.
std::vector<plat::SortOrder> sortOrdersOf(const RecordLayout& layout);

// The property ids of every field, in field order.
std::vector<uint16_t> fieldIdsOf(const RecordLayout& layout);

// Every field of a record as properties in ascending id order, with room
// for `spare` more that the caller adds.
std::vector<plat::Property> recordToProperties(const RecordLayout& layout, const void* record, size_t spare = 0);

// True when `fields` is a record of the layout as a list of its fields: one
// property per field, in field order, none missing.
bool isFieldList(const RecordLayout& layout, const std::vector<plat::Property>& fields);

// Fills a whole record from properties read by id in field order (missing ones
// flagged). Fields past minStoredFields that are missing read as 0; any other
// missing property, or one of the wrong type, gives false. Texts longer than
// their field are cut to fit.
bool recordFromProperties(const RecordLayout& layout, const std::vector<plat::Property>& props, void* record);

// The plain text of a stored (scrambled) text, made of its first `maxChars`
// characters.
std::u16string plainTextOfStored(std::u16string_view stored, size_t maxChars = std::u16string_view::npos);

// Turns every scrambled text field of a record into its plain text.
void unscrambleRecord(const RecordLayout& layout, void* record);

// Field access for tools and searches.
std::u16string fieldText(const FieldLayout& field, const void* record);
DWORD fieldInteger(const FieldLayout& field, const void* record);
void setFieldInteger(const FieldLayout& field, void* record, DWORD value);
const FieldLayout* findField(const RecordLayout& layout, uint16_t propId);
