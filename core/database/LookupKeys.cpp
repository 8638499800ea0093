/*
 * Works out the extra text orders a record kind is looked up by, and upgrades databases that lack
 * them. Where a kind holds its code scrambled, a plain copy is stored beside it under a second
 * property id and sorted on instead. Records being written get the copy from storedPropertiesOf or
 * makeStoredPropertiesOfFields; an existing database gets copies and orders from addLookupOrders.
 * The check, the upgrade and the list of orders to store all draw on lookupOrdersOf, so they agree
 * on what a kind needs.
 */
#include "core/database/LookupKeys.h"

#include <algorithm>

#include "core/services/DecString.h"
#include "platform/Error.h"
#include "platform/text/WideText.h"

namespace {

constexpr PlainCopy kNetworkCode{313, kPlainNetworkCodePropId};
constexpr PlainCopy kCountryCode{205, kPlainCountryCodePropId};

plat::SortOrder textOrder(uint16_t propId) {
    return plat::SortOrder{propId, plat::PropType::String, false, false, false};
}

bool hasOrderOn(const std::vector<plat::SortOrder>& sorts, uint16_t propId) {
    for (const auto& s : sorts) {
        if (s.propId == propId) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Null means the kind keeps no plain copy, and the functions below test for it.
const PlainCopy* plainCopyOf(CONN_ELEM kind) {
    switch (kind) {
    case ELEM_ISP: return &kNetworkCode;
    case ELEM_COUNTRY: return &kCountryCode;
    default: return nullptr;
    }
}

std::u16string plainTextOf(const plat::Property& scrambled) { return plainTextOfStored(scrambled.text); }

std::vector<plat::SortOrder> lookupOrdersOf(const RecordLayout& layout) {
    std::vector<plat::SortOrder> orders;
    // A property id of 0 means no text key; a text key that is also the record's key gets no
    // second order here.
    if (layout.textKeyPropId != 0 && layout.textKeyPropId != layout.keyPropId) {
        orders.push_back(textOrder(layout.textKeyPropId));
    }
    if (const PlainCopy* copy = plainCopyOf(layout.kind)) {
        orders.push_back(textOrder(copy->plainPropId));
    }
    return orders;
}

std::vector<plat::SortOrder> storedSortOrdersOf(const RecordLayout& layout) {
    std::vector<plat::SortOrder> orders = sortOrdersOf(layout);
    for (const auto& order : lookupOrdersOf(layout)) {
        orders.push_back(order);
    }
    return orders;
}

std::vector<plat::Property> storedPropertiesOf(const RecordLayout& layout, const void* record) {
    const PlainCopy* copy = plainCopyOf(layout.kind);
    std::vector<plat::Property> props = recordToProperties(layout, record, copy ? 1 : 0);
    if (copy) {
        for (const auto& p : props) {
            if (p.id == copy->scrambledPropId) {
                props.push_back(plat::Property::ofText(copy->plainPropId, plainTextOf(p)));
                // The loop must end here: the push_back may move the vector's storage, which
                // invalidates the loop's iterators and p.
                break;
            }
        }
    }
    return props;
}

// Converts the list in place and stops at the first property of a wrong type, so after false the
// earlier ones may already be changed.
bool makeStoredPropertiesOfFields(const RecordLayout& layout, std::vector<plat::Property>& props) {
    if (!isFieldList(layout, props)) {
        return false;
    }
    const PlainCopy* copy = plainCopyOf(layout.kind);
    const plat::Property* scrambledCode = nullptr;
    for (size_t i = 0; i < props.size(); ++i) {
        const FieldLayout& f = layout.fields[i];
        plat::Property& p = props[i];
        if (f.type == FieldType::Integer) {
            // Signed and unsigned integers of either width are accepted, but the value is stored
            // as one type, unsigned 32-bit.
            if (p.type != plat::PropType::I2 && p.type != plat::PropType::I4 && p.type != plat::PropType::UI2 &&
                p.type != plat::PropType::UI4) {
                return false;
            }
            p.type = plat::PropType::UI4;
            p.integer = static_cast<DWORD>(p.integer);
            continue;
        }
        if (p.type != plat::PropType::String) {
            return false;
        }
        // The field holds the text up to its first NUL, in at most width - 1 characters.
        size_t end = std::min(p.text.find(u'\0'), static_cast<size_t>(f.width - 1));
        // Without a NUL, find gives the largest size_t and the width decides: at width 8,
        // ABCDEFGHIJ is cut to its first 7 characters, while AB, NUL, CD is cut to AB.
        if (end < p.text.size()) {
            p.text.resize(end);
        }
        if (copy && p.id == copy->scrambledPropId) {
            scrambledCode = &p;
        }
    }
    if (scrambledCode) {
        // Made after the trimming, so the copy matches the text that is stored, and built before
        // push_back, which may move the element scrambledCode points to.
        plat::Property plain = plat::Property::ofText(copy->plainPropId, plainTextOf(*scrambledCode));
        props.push_back(std::move(plain));
    }
    return true;
}

bool hasLookupOrders(const plat::PropertyDatabase& db, const RecordLayout& layout) {
    for (const auto& order : lookupOrdersOf(layout)) {
        // Orders are matched by property id alone; their other settings are not compared.
        if (!hasOrderOn(db.sortOrders(), order.propId)) {
            return false;
        }
    }
    return true;
}

bool addLookupOrders(plat::PropertyDatabase& db, const RecordLayout& layout) {
    std::vector<plat::SortOrder> missing;
    for (const auto& order : lookupOrdersOf(layout)) {
        if (!hasOrderOn(db.sortOrders(), order.propId)) {
            missing.push_back(order);
        }
    }
    // A database that is already complete costs no transaction.
    if (missing.empty()) {
        return true;
    }
    plat::Transaction transaction;
    if (!transaction.isOpen()) {
        return false;
    }
    const PlainCopy* copy = plainCopyOf(layout.kind);
    // When just the text key's order is missing, the walk over the records is skipped.
    if (copy && hasOrderOn(missing, copy->plainPropId)) {
        // Every record gains the plain copy of its code first.
        std::vector<std::pair<plat::ObjectId, plat::Property>> plain;
        const std::vector<uint16_t> wanted = {copy->scrambledPropId};
        for (auto oid = db.seek(plat::SeekType::Beginning, 0); oid; oid = db.seek(plat::SeekType::Current, 1)) {
            auto props = db.read(&wanted);
            // A record without a code gets no copy and does not stop the walk.
            if (props && !props->empty() && !(*props)[0].missing) {
                plain.emplace_back(*oid, plat::Property::ofText(copy->plainPropId, plainTextOf((*props)[0])));
            }
        }
        // An empty result from seek ends the loop both at the last record and on a failure; the
        // error code tells them apart.
        if (plat::lastError() != plat::kErrFileNotFound) {
            return false;  // the walk ended early
        }
        // The copies are written after the walk, so no write comes between two relative seeks.
        for (const auto& [oid, p] : plain) {
            if (db.write(oid, {p}) == 0) {
                return false;
            }
        }
    }
    // The orders come after the copies they sort by; if adding them fails, nothing is committed
    // and the copies are not kept either.
    return db.addSortOrders(missing) && transaction.commit();
}
