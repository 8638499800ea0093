/*
 * Links a record kind known only at run time to the typed Get and Add members of CQVRDatabase. A
 * switch on the kind creates the matching structure, a trait specialised per structure names the
 * member functions to call, and the kind's RecordLayout converts between structure and property
 * list. Reading goes from database to structure to list; adding goes the other way and stops
 * before the database when the list does not fit the kind.
 */
#include "core/database/RecordAccess.h"

#include "core/database/RecordLayout.h"

namespace {

// Declared but not defined, so a structure without a specialisation fails at compile time.
template <class Record>
struct RecordOps;

#define VELMORA_RECORD_OPS(Type, Get, Add)                                                    \
    template <>                                                                               \
    struct RecordOps<Type> {                                                                  \
        static BOOL get(CQVRDatabase& db, Type* r, LONG i, int u) { return db.Get(r, i, u); } \
        static BOOL add(CQVRDatabase& db, Type* r, DWORD n) { return db.Add(r, n); }          \
    };

VELMORA_RECORD_OPS(PHONE, GetPhone, AddPhone)
VELMORA_RECORD_OPS(COUNTRY, GetCountry, AddCountry)
VELMORA_RECORD_OPS(ISP, GetISP, AddISP)
VELMORA_RECORD_OPS(CONN_TYPE, GetConnType, AddConnType)
VELMORA_RECORD_OPS(EMAIL, GetEMail, AddEMail)
VELMORA_RECORD_OPS(PROTOCOL, GetProtocol, AddProtocol)
VELMORA_RECORD_OPS(ROAMING, GetRoaming, AddRoaming)
VELMORA_RECORD_OPS(OVERRIDE, GetOverride, AddOverride)
VELMORA_RECORD_OPS(PROXY_SERVER, GetProxyServer, AddProxyServer)
VELMORA_RECORD_OPS(APP, GetApp, AddApp)
VELMORA_RECORD_OPS(ACCESS, GetAccess, AddAccess)
VELMORA_RECORD_OPS(DISABLE, GetDisable, AddDisable)
#undef VELMORA_RECORD_OPS

// Calls f with a value-initialised record of the kind's structure.
template <class F>
auto withRecordOf(CONN_ELEM kind, F&& f) -> decltype(f(PHONE{})) {
    // The return type is taken from f(PHONE{}), so f must return that same type for every
    // structure; the callers' lambdas therefore spell theirs out. A kind outside the cases never
    // reaches f and yields an empty value: nullopt when reading, FALSE when adding.
    switch (kind) {
    case ELEM_PHONE: return f(PHONE{});
    case ELEM_COUNTRY: return f(COUNTRY{});
    case ELEM_ISP: return f(ISP{});
    case ELEM_CONN_TYPE: return f(CONN_TYPE{});
    case ELEM_EMAIL: return f(EMAIL{});
    case ELEM_PROTOCOL: return f(PROTOCOL{});
    case ELEM_ROAMING: return f(ROAMING{});
    case ELEM_OVERRIDE: return f(OVERRIDE{});
    case ELEM_PROXY_SERVER: return f(PROXY_SERVER{});
    case ELEM_APP: return f(APP{});
    case ELEM_ACCESS: return f(ACCESS{});
    case ELEM_DISABLE: return f(DISABLE{});
    default: return {};
    }
}

}  // namespace

template <class Record>
bool recordFromFields(CONN_ELEM kind, const RecordProperties& fields, Record* record) {
    const RecordLayout* layout = recordLayout(kind);
    // The size test matters because recordFromProperties clears layout->size bytes of the target,
    // which must not exceed Record. isFieldList wants the full list, so an ISP needs all 28
    // properties here although a stored one may hold 26.
    if (!layout || layout->size != sizeof(Record) || !isFieldList(*layout, fields)) {
        return false;
    }
    return recordFromProperties(*layout, fields, record);
}

#define VELMORA_RECORD_FROM_FIELDS(Type) \
    template bool recordFromFields<Type>(CONN_ELEM, const RecordProperties&, Type*);
// The template body is visible only in this file, so other files link against these
// instantiations. A new structure needs an entry here, in the RecordOps list and in the switch.
VELMORA_RECORD_FROM_FIELDS(PHONE)
VELMORA_RECORD_FROM_FIELDS(COUNTRY)
VELMORA_RECORD_FROM_FIELDS(ISP)
VELMORA_RECORD_FROM_FIELDS(CONN_TYPE)
VELMORA_RECORD_FROM_FIELDS(EMAIL)
VELMORA_RECORD_FROM_FIELDS(PROTOCOL)
VELMORA_RECORD_FROM_FIELDS(ROAMING)
VELMORA_RECORD_FROM_FIELDS(OVERRIDE)
VELMORA_RECORD_FROM_FIELDS(PROXY_SERVER)
VELMORA_RECORD_FROM_FIELDS(APP)
VELMORA_RECORD_FROM_FIELDS(ACCESS)
VELMORA_RECORD_FROM_FIELDS(DISABLE)
#undef VELMORA_RECORD_FROM_FIELDS

std::optional<RecordProperties> readRecordAt(CQVRDatabase& db, CONN_ELEM kind, LONG i, bool unscramble) {
    return withRecordOf(kind, [&](auto record) -> std::optional<RecordProperties> {
        using Record = decltype(record);
        if (!RecordOps<Record>::get(db, &record, i, unscramble ? 1 : 0)) {
            return std::nullopt;
        }
        // The layout pointer is not tested: only kinds named in the switch get here, and each has
        // a table entry.
        return recordToProperties(*recordLayout(kind), &record);
    });
}

BOOL addRecord(CQVRDatabase& db, CONN_ELEM kind, const RecordProperties& fields) {
    return withRecordOf(kind, [&](auto record) -> BOOL {
        using Record = decltype(record);
        if (!recordFromFields(kind, fields, &record)) {
            return FALSE;
        }
        return RecordOps<Record>::add(db, &record, 1);
    });
}
