/*
 * Holds one table per record structure that ties property ids to member offsets, widths and types,
 * and the generic code that walks those tables. Records are handled as raw bytes plus a
 * RecordLayout, so the same loops serve every kind: recordToProperties copies members out into a
 * property list, recordFromProperties fills a structure from one, and unscrambleRecord rewrites
 * the scrambled texts in place. Callers get the layout from recordLayout first and must pass a
 * record of exactly that structure, since nothing in the raw pointer reveals its type.
 */
#include "core/database/RecordLayout.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/services/DecString.h"
#include "platform/text/WideText.h"

namespace {

// Longest stored text that is turned back into plain text.
constexpr size_t kMaxScrambledChars = 549;

// Integer members must be four bytes wide, because fieldInteger and setFieldInteger always copy a
// whole DWORD at the offset. The width stays 0 as it is used for texts only.
#define VELMORA_INT(T, id, member) \
    FieldLayout { id, FieldType::Integer, static_cast<uint16_t>(offsetof(T, member)), 0, false, #member }
// The width is computed from the member's own array size, so resizing a text in its structure
// needs no change here. The member has to be an array of WCHAR; a pointer would give a meaningless
// count.
#define VELMORA_TEXT(T, id, member, scrambled)                                           \
    FieldLayout {                                                                        \
        id, FieldType::Text, static_cast<uint16_t>(offsetof(T, member)),                 \
            static_cast<uint16_t>(sizeof(T::member) / sizeof(WCHAR)), scrambled, #member \
    }

// The entries must stay in property-id order without gaps in position: recordFromProperties pairs
// property i with entry i, and the lists made by recordToProperties follow the same order.
constexpr std::array kPhoneFields = {
    VELMORA_TEXT(PHONE, 101, name, false),
    VELMORA_TEXT(PHONE, 102, gsmInit, true),
    VELMORA_INT(PHONE, 103, id),
    VELMORA_INT(PHONE, 104, carried104),
    VELMORA_INT(PHONE, 105, carried105),
    VELMORA_INT(PHONE, 106, carried106),
    VELMORA_INT(PHONE, 107, carried107),
    VELMORA_INT(PHONE, 108, protocols),
    VELMORA_INT(PHONE, 109, carried109),
    VELMORA_INT(PHONE, 110, carried110),
    VELMORA_INT(PHONE, 111, carried111),
    VELMORA_INT(PHONE, 112, networkFixed),
    VELMORA_INT(PHONE, 113, reportsImsi),
    VELMORA_INT(PHONE, 114, reportsRegistration),
    VELMORA_TEXT(PHONE, 115, hscsdInit, true),
    VELMORA_TEXT(PHONE, 116, carried116, true),
    VELMORA_TEXT(PHONE, 117, carried117, true),
};

constexpr std::array kCountryFields = {
    VELMORA_TEXT(COUNTRY, 201, name, false),
    VELMORA_TEXT(COUNTRY, 202, idText, false),
    VELMORA_INT(COUNTRY, 203, id),
    VELMORA_TEXT(COUNTRY, 204, shortCode, true),
    VELMORA_TEXT(COUNTRY, 205, mcc, true),
    VELMORA_TEXT(COUNTRY, 206, carried206, true),
    VELMORA_TEXT(COUNTRY, 207, carried207, true),
};

// The last two entries, 327 and 328, lie past kIspMinStoredFields and may be absent from a stored
// record. A further optional field has to go at the end, as only a tail can be left out.
constexpr std::array kIspFields = {
    VELMORA_TEXT(ISP, 301, name, false),
    VELMORA_TEXT(ISP, 302, dialHome, true),
    VELMORA_TEXT(ISP, 303, dialAbroad, true),
    VELMORA_TEXT(ISP, 304, dialUpUser, true),
    VELMORA_TEXT(ISP, 305, gprsUser, true),
    VELMORA_TEXT(ISP, 306, dialUpPassword, true),
    VELMORA_TEXT(ISP, 307, gprsPassword, true),
    VELMORA_TEXT(ISP, 308, apn, true),
    VELMORA_TEXT(ISP, 309, gprsDnsPrimary, true),
    VELMORA_TEXT(ISP, 310, gprsDnsSecondary, true),
    VELMORA_INT(ISP, 311, id),
    VELMORA_INT(ISP, 312, countryId),
    VELMORA_TEXT(ISP, 313, mccMnc, true),
    VELMORA_TEXT(ISP, 314, carried314, true),
    VELMORA_TEXT(ISP, 315, carried315, true),
    VELMORA_TEXT(ISP, 316, carried316, true),
    VELMORA_TEXT(ISP, 317, carried317, true),
    VELMORA_TEXT(ISP, 318, carried318, true),
    VELMORA_INT(ISP, 319, hscsd),
    VELMORA_TEXT(ISP, 320, carried320, true),
    VELMORA_TEXT(ISP, 321, carried321, true),
    VELMORA_INT(ISP, 322, protocols),
    VELMORA_INT(ISP, 323, roamingProtocols),
    VELMORA_INT(ISP, 324, carried324),
    VELMORA_INT(ISP, 325, carried325),
    VELMORA_INT(ISP, 326, carried326),
    VELMORA_INT(ISP, 327, carried327),
    VELMORA_INT(ISP, 328, carried328),
};

constexpr std::array kConnTypeFields = {
    VELMORA_TEXT(CONN_TYPE, 401, name, false),
    VELMORA_INT(CONN_TYPE, 402, deviceCode),
    VELMORA_INT(CONN_TYPE, 403, id),
    VELMORA_INT(CONN_TYPE, 404, carried404),
    VELMORA_TEXT(CONN_TYPE, 405, carried405, true),
    VELMORA_TEXT(CONN_TYPE, 406, carried406, true),
};

// The one kind without an integer field; its sort key is therefore the text 501.
constexpr std::array kEmailFields = {
    VELMORA_TEXT(EMAIL, 501, name, false),        VELMORA_TEXT(EMAIL, 502, popServer, true),
    VELMORA_TEXT(EMAIL, 503, imapServer, true),   VELMORA_TEXT(EMAIL, 504, smtpServer, true),
    VELMORA_TEXT(EMAIL, 505, message, true),      VELMORA_TEXT(EMAIL, 506, hasServers, false),
    VELMORA_TEXT(EMAIL, 507, foreignSmtp, false),
};

constexpr std::array kProtocolFields = {
    VELMORA_INT(PROTOCOL, 601, id),
    VELMORA_TEXT(PROTOCOL, 602, name, false),
};

constexpr std::array kRoamingFields = {
    VELMORA_INT(ROAMING, 701, id),
    VELMORA_INT(ROAMING, 702, homeIspId),
    VELMORA_INT(ROAMING, 703, visitedIspId),
    VELMORA_INT(ROAMING, 704, protocolId),
    VELMORA_TEXT(ROAMING, 705, carried705, true),
    VELMORA_INT(ROAMING, 706, carried706),
    VELMORA_INT(ROAMING, 707, carried707),
    VELMORA_INT(ROAMING, 708, dataRoaming),
};

// 801 and 810 together form the sort key, see sortOrdersOf. The texts 808 and 809 are marked as
// not scrambled, unlike the other texts of this structure, so unscrambleRecord leaves them alone.
constexpr std::array kOverrideFields = {
    VELMORA_INT(OVERRIDE, 801, ispId),
    VELMORA_TEXT(OVERRIDE, 802, dialNumber, true),
    VELMORA_TEXT(OVERRIDE, 803, dialUpUser, true),
    VELMORA_TEXT(OVERRIDE, 804, dialUpPassword, true),
    VELMORA_TEXT(OVERRIDE, 805, apn, true),
    VELMORA_TEXT(OVERRIDE, 806, gprsUser, true),
    VELMORA_TEXT(OVERRIDE, 807, gprsPassword, true),
    VELMORA_TEXT(OVERRIDE, 808, dnsPrimary, false),
    VELMORA_TEXT(OVERRIDE, 809, dnsSecondary, false),
    VELMORA_INT(OVERRIDE, 810, connKind),
    VELMORA_INT(OVERRIDE, 811, active),
    VELMORA_INT(OVERRIDE, 812, carried812),
    VELMORA_INT(OVERRIDE, 813, keepOnImport),
};

constexpr std::array kProxyServerFields = {
    VELMORA_INT(PROXY_SERVER, 901, id),
    VELMORA_TEXT(PROXY_SERVER, 902, host, true),
};

constexpr std::array kAppFields = {
    VELMORA_INT(APP, 1001, id),           VELMORA_TEXT(APP, 1002, title, false),
    VELMORA_TEXT(APP, 1003, path, false), VELMORA_TEXT(APP, 1004, message, false),
    VELMORA_INT(APP, 1005, internet),     VELMORA_INT(APP, 1006, vpn),
    VELMORA_INT(APP, 1007, userLevels),
};

constexpr std::array kAccessFields = {
    VELMORA_INT(ACCESS, 1101, id),
    VELMORA_INT(ACCESS, 1102, userLevels),
    VELMORA_TEXT(ACCESS, 1103, name, false),
};

constexpr std::array kDisableFields = {
    VELMORA_INT(DISABLE, 1201, id),          VELMORA_INT(DISABLE, 1202, userLevel),
    VELMORA_INT(DISABLE, 1203, roamingOnly), VELMORA_INT(DISABLE, 1204, countryId),
    VELMORA_INT(DISABLE, 1205, ispId),       VELMORA_INT(DISABLE, 1206, protocolId),
};

#undef VELMORA_INT
#undef VELMORA_TEXT

// A stored ISP record may hold only 301-326.
constexpr size_t kIspMinStoredFields = 26;

// Row i must describe the kind with value i, because recordLayout indexes the table directly. The
// last three columns are the minimum of stored fields, the sort key and the text key. Only ISP has
// a minimum below its field count: 26 of 28.
const std::array<RecordLayout, kConnElemCount> kLayouts = {{
    {ELEM_PHONE, "PHONE", u"QVR_PHONE_DB", sizeof(PHONE), kPhoneFields, kPhoneFields.size(), 103, 101},
    {ELEM_COUNTRY, "COUNTRY", u"QVR_COUNTRY_DB", sizeof(COUNTRY), kCountryFields, kCountryFields.size(), 203, 201},
    {ELEM_ISP, "ISP", u"QVR_ISP_DB", sizeof(ISP), kIspFields, kIspMinStoredFields, 311, 301},
    {ELEM_CONN_TYPE, "CONN_TYPE", u"QVR_CONN_TYPE_DB", sizeof(CONN_TYPE), kConnTypeFields, kConnTypeFields.size(), 403,
     401},
    {ELEM_EMAIL, "EMAIL", u"QVR_EMAIL_DB", sizeof(EMAIL), kEmailFields, kEmailFields.size(), 501, 501},
    {ELEM_PROTOCOL, "PROTOCOL", u"QVR_PROTOCOL_DB", sizeof(PROTOCOL), kProtocolFields, kProtocolFields.size(), 601,
     602},
    {ELEM_ROAMING, "ROAMING", u"QVR_ROAMING_DB", sizeof(ROAMING), kRoamingFields, kRoamingFields.size(), 701, 0},
    {ELEM_OVERRIDE, "OVERRIDE", u"QVR_OVERRIDE_DB", sizeof(OVERRIDE), kOverrideFields, kOverrideFields.size(), 801, 0},
    {ELEM_PROXY_SERVER, "PROXY_SERVER", u"QVR_PROXY_SERVER_DB", sizeof(PROXY_SERVER), kProxyServerFields,
     kProxyServerFields.size(), 901, 0},
    {ELEM_APP, "APP", u"QVR_APP_DB", sizeof(APP), kAppFields, kAppFields.size(), 1001, 1002},
    {ELEM_ACCESS, "ACCESS", u"QVR_ACCESS_DB", sizeof(ACCESS), kAccessFields, kAccessFields.size(), 1101, 0},
    {ELEM_DISABLE, "DISABLE", u"QVR_DISABLE_DB", sizeof(DISABLE), kDisableFields, kDisableFields.size(), 1201, 0},
}};

const WCHAR* textAt(const FieldLayout& field, const void* record) {
    return reinterpret_cast<const WCHAR*>(static_cast<const uint8_t*>(record) + field.offset);
}

WCHAR* textAt(const FieldLayout& field, void* record) {
    return reinterpret_cast<WCHAR*>(static_cast<uint8_t*>(record) + field.offset);
}

// Two-byte and four-byte integers are accepted, signed or not, so a property's stored width need
// not match the DWORD member it fills.
bool isIntegerType(plat::PropType type) {
    return type == plat::PropType::I2 || type == plat::PropType::I4 || type == plat::PropType::UI2 ||
           type == plat::PropType::UI4;
}

}  // namespace

// The kind arrives as an unsigned DWORD, so a negative value turns into a huge one and fails the
// same single comparison. The pointer refers to a static table and needs no release.
const RecordLayout* recordLayout(DWORD kind) { return kind < kLayouts.size() ? &kLayouts[kind] : nullptr; }

std::vector<plat::SortOrder> sortOrdersOf(const RecordLayout& layout) {
    std::vector<plat::SortOrder> sorts;
    const FieldLayout* key = findField(layout, layout.keyPropId);
    plat::SortOrder primary;
    primary.propId = layout.keyPropId;
    // The sort type follows the key field's own type: EMAIL sorts by the text 501 and gets String,
    // while the other kinds have an integer key and get UI4.
    primary.type = key && key->type == FieldType::Text ? plat::PropType::String : plat::PropType::UI4;
    sorts.push_back(primary);
    // One provider may have overrides for several connection kinds, so 801 alone does not identify
    // a record; 810 is added as the second key, after the provider.
    if (layout.kind == ELEM_OVERRIDE) {
        plat::SortOrder second;
        second.propId = 810;
        second.type = plat::PropType::UI4;
        sorts.push_back(second);
    }
    return sorts;
}

std::vector<uint16_t> fieldIdsOf(const RecordLayout& layout) {
    std::vector<uint16_t> ids;
    ids.reserve(layout.fields.size());
    for (const auto& f : layout.fields) {
        ids.push_back(f.propId);
    }
    return ids;
}

std::u16string fieldText(const FieldLayout& field, const void* record) {
    const WCHAR* text = textAt(field, record);
    size_t n = 0;
    // The width bounds the scan, so a text that fills its field without a NUL ends at the field's
    // edge and does not run into the next member.
    while (n < field.width && text[n] != 0) {
        ++n;
    }
    return std::u16string(text, n);
}

DWORD fieldInteger(const FieldLayout& field, const void* record) {
    DWORD v;
    // Copying the bytes makes no demand on the alignment or declared type of the member at this
    // offset.
    std::memcpy(&v, static_cast<const uint8_t*>(record) + field.offset, sizeof v);
    return v;
}

void setFieldInteger(const FieldLayout& field, void* record, DWORD value) {
    std::memcpy(static_cast<uint8_t*>(record) + field.offset, &value, sizeof value);
}

const FieldLayout* findField(const RecordLayout& layout, uint16_t propId) {
    for (const auto& f : layout.fields) {
        if (f.propId == propId) {
            return &f;
        }
    }
    return nullptr;
}

std::vector<plat::Property> recordToProperties(const RecordLayout& layout, const void* record, size_t spare) {
    std::vector<plat::Property> props;
    // Room for the caller's extra properties is reserved up front, so appending up to `spare` of
    // them does not reallocate the list.
    props.reserve(layout.fields.size() + spare);
    for (const auto& f : layout.fields) {
        if (f.type == FieldType::Integer) {
            props.push_back(plat::Property::ofU32(f.propId, fieldInteger(f, record)));
        } else {
            props.push_back(plat::Property::ofText(f.propId, fieldText(f, record)));
        }
    }
    return props;
}

bool isFieldList(const RecordLayout& layout, const std::vector<plat::Property>& fields) {
    if (fields.size() != layout.fields.size()) {
        return false;
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        // Position and id must both agree, so a reordered list is refused even if it holds the
        // right properties. Types are not looked at here; recordFromProperties checks them. It
        // also tolerates a missing tail, which this test does not.
        if (fields[i].id != layout.fields[i].propId || fields[i].missing) {
            return false;
        }
    }
    return true;
}

bool recordFromProperties(const RecordLayout& layout, const std::vector<plat::Property>& props, void* record) {
    // Clearing first is what makes skipped tail fields read as 0 and wipes whatever the record
    // held. On a false return the record is already cleared and perhaps partly filled, so its old
    // contents are gone.
    std::memset(record, 0, layout.size);
    for (size_t i = 0; i < layout.fields.size(); ++i) {
        const FieldLayout& f = layout.fields[i];
        // A list that is too short and an unexpected id at position i both count as a missing
        // property. There is no search by id, so one property left out in the middle shifts the
        // rest and fails the record.
        const plat::Property* p = i < props.size() && props[i].id == f.propId ? &props[i] : nullptr;
        if (!p || p->missing) {
            // For ISP the limit is 26: index 25 is property 326 and required, index 26 is 327 and
            // may be missing.
            if (i >= layout.minStoredFields) {
                continue;  // an optional tail field: stays 0
            }
            return false;
        }
        if (f.type == FieldType::Integer) {
            if (!isIntegerType(p->type)) {
                return false;
            }
            setFieldInteger(f, record, static_cast<DWORD>(p->integer));
        } else {
            if (p->type != plat::PropType::String) {
                return false;
            }
            plat::copyToField(textAt(f, record), f.width, p->text);
        }
    }
    return true;
}

std::u16string plainTextOfStored(std::u16string_view stored, size_t maxChars) {
    stored = stored.substr(0, maxChars);
    // The usual stored text is ASCII (hex digits): each character is its own
    // byte, and the plain text is made without the copies of the general way.
    constexpr size_t kQuickChars = 1024;
    // Characters from 0x80 up need the code-page conversion, and a NUL would end the C string that
    // the general way passes on, so texts with either take that way.
    if (stored.size() <= kQuickChars &&
        std::all_of(stored.begin(), stored.end(), [](char16_t c) { return c != 0 && c < 0x80; })) {
        std::array<char, kQuickChars> bytes;
        std::copy(stored.begin(), stored.end(), bytes.begin());
        // Half the size is enough when two stored characters make one plain byte: 1024 characters
        // give at most 512 bytes. The call below gets no buffer size, so this relation has to
        // hold.
        std::array<char, kQuickChars / 2> plain;
        size_t length = Decrypt::unscrambleInto(std::string_view(bytes.data(), stored.size()), plain.data());
        // The plain text ends at its first NUL, as a C string does.
        length = static_cast<size_t>(std::find(plain.data(), plain.data() + length, '\0') - plain.data());
        return plat::ansiToWide(std::string_view(plain.data(), length));
    }
    // The general way narrows the text to 8-bit, unscrambles it as a C string and widens the
    // result again.
    Decrypt::DecString scrambled(plat::wideToAnsi(stored).c_str());
    return plat::ansiToWide(scrambled.getString());
}

void unscrambleRecord(const RecordLayout& layout, void* record) {
    for (const auto& f : layout.fields) {
        if (f.type != FieldType::Text || !f.scrambled) {
            continue;
        }
        WCHAR* text = textAt(f, record);
        // The first character decides. Clearing the full width also removes leftovers behind the
        // NUL.
        if (text[0] == 0) {
            // An empty text stays empty: only the field is cleared.
            std::fill(text, text + f.width, WCHAR{0});
            continue;
        }
        size_t length = 0;
        // Stops at the field's width as fieldText does, for a text that has no NUL.
        while (length < f.width && text[length] != 0) {
            ++length;
        }
        // The plain text is built in a string of its own because source and target are the same
        // field. Only the first 549 characters count, which is below the 1024 of the quick way, so
        // here only the characters themselves decide which way is taken.
        std::u16string plain = plainTextOfStored(std::u16string_view(text, length), kMaxScrambledChars);
        plat::copyToField(textAt(f, record), f.width, plain);
    }
}
