#pragma once
// Turns one data record of a Palm-format connection database into the record
// fields of its kind (pure: no file, no database).

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/PalmRecordLayout.h"
#include "platform/objectstore/PropertyDatabase.h"

namespace velmora::palm {

// Turns a field's scrambled text into its plain text.
using Unscrambler = std::function<std::string(std::string_view)>;

// The record kind (CONN_ELEM value) a file record fills.
uint16_t recordKindOf(FileRecordType type);
uint16_t recordKindOf(TocRecordKind kind);

// Decimal text as a signed 32-bit number: leading blanks, an optional sign,
// then digits up to the first other character; no digits give 0. Wraps like a
// 32-bit register rather than overflowing.
int32_t parsePlainNumber(std::string_view text);
// The first four bytes of a code, big-endian (first byte on top); 0 when the
// code is shorter than four bytes.
uint32_t packDeviceCode(std::string_view code);

// A record as one property per field of its kind, in property-id order.
using ParsedRecord = std::vector<plat::Property>;

// True when the bytes behind a record's type word hold a text for every
// field of `specs`, each ended by its NUL: what parseRecord needs of the
// record's bytes to succeed. No allocation.
bool holdsEveryField(std::span<const FieldSpec> specs, std::span<const uint8_t> fields);

// Parses the texts behind the record's type word. Each field's text must end
// with its NUL inside the record; nullopt when the record ends first. Texts
// are 8-bit (Windows-1252) and become wide text as they are; fields the file
// carries scrambled stay scrambled.
std::optional<ParsedRecord> parseRecord(std::span<const FieldSpec> specs, uint16_t kind,
                                        std::span<const uint8_t> fields, const Unscrambler& unscramble);
// The same into `record`, whatever it held before: a record parsed earlier
// keeps its storage, so that parsing record after record into one allocates
// next to nothing. False when the record ends early (`record` is then
// unspecified).
bool parseRecordInto(ParsedRecord& record, std::span<const FieldSpec> specs, uint16_t kind,
                     std::span<const uint8_t> fields, const Unscrambler& unscramble);

}  // namespace velmora::palm
