#pragma once
// The sort orders the connection database keeps for its look-ups, beside each
// kind's own order: the name FindString looks for, and a plain copy of the
// code the IMSI look-ups match: the network code of a provider (313) and the
// country code of a country (205), both stored scrambled. A plain copy is a
// property of its own (PlainCopy) that every writer stores with the record;
// the codes are no secret, only the file format scrambles them.
//
// A database created before these orders existed gains them the first time
// a writer opens it (addLookupOrders); until then the look-ups walk the
// records. Pure functions apart from addLookupOrders; no locks of their own.

#include <string>
#include <vector>

#include "core/database/RecordLayout.h"
#include "platform/objectstore/PropertyDatabase.h"

// The plain network code of a provider record (the first five digits of the
// IMSIs of its network).
inline constexpr uint16_t kPlainNetworkCodePropId = 390;
// The plain country code of a country record (the first three digits of the
// IMSIs of its networks).
inline constexpr uint16_t kPlainCountryCodePropId = 290;

// A scrambled field whose plain copy a kind's records carry, with an order on it.
struct PlainCopy {
    uint16_t scrambledPropId;
    uint16_t plainPropId;
};
// The plain copy a kind keeps; nullptr for a kind without one.
const PlainCopy* plainCopyOf(CONN_ELEM kind);

// The look-up orders of a kind (may be none).
std::vector<plat::SortOrder> lookupOrdersOf(const RecordLayout& layout);

// Every sort order a kind's database is created with: its own, then the look-up ones.
std::vector<plat::SortOrder> storedSortOrdersOf(const RecordLayout& layout);

// The properties a writer stores for a record: its fields and the derived ones.
std::vector<plat::Property> storedPropertiesOf(const RecordLayout& layout, const void* record);

// The same for a record given as its fields (isFieldList), without the
// record structure, in place: `fields` becomes the properties to store, each
// field as the structure holds it (texts cut to the field's width), keeping
// its storage. False (and `fields` unspecified) when the fields do not fill a
// record of the kind (a list of other fields, a text where a number belongs
// or the other way round).
bool makeStoredPropertiesOfFields(const RecordLayout& layout, std::vector<plat::Property>& fields);

// True when an open database has every look-up order of the kind.
bool hasLookupOrders(const plat::PropertyDatabase& db, const RecordLayout& layout);

// Gives an existing database the derived properties and look-up orders it
// lacks, in one transaction; false (the database as it was) on failure.
bool addLookupOrders(plat::PropertyDatabase& db, const RecordLayout& layout);

// The plain text of a scrambled text property.
std::u16string plainTextOf(const plat::Property& scrambled);
