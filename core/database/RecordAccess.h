#pragma once
// Records of any kind as property lists (one property per field, in
// property-id order), read and added through CQVRDatabase's typed
// operations. The import and export formats work on these lists.

#include <optional>
#include <vector>

#include "core/database/CQVRDatabase.h"
#include "platform/objectstore/PropertyDatabase.h"

using RecordProperties = std::vector<plat::Property>;

// Record i of the kind; nullopt when it cannot be read.
std::optional<RecordProperties> readRecordAt(CQVRDatabase& db, CONN_ELEM kind, LONG i, bool unscramble);

// Adds one record with the array form of the kind's Add operation (a present
// key is skipped; an override replaces the one of the same provider and kind;
// DISABLE records are always added). FALSE when the fields are not the kind's
// or the database cannot be opened.
BOOL addRecord(CQVRDatabase& db, CONN_ELEM kind, const RecordProperties& fields);

// Fills a record structure of the kind from its fields; false when they are
// not the kind's fields. Texts longer than their field are cut to fit.
template <class Record>
bool recordFromFields(CONN_ELEM kind, const RecordProperties& fields, Record* record);
