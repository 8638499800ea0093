/*
 * Shows and edits the restriction records of one level inside the sheet's shared lists. The stored
 * countries and providers are read up front and passed to the constructor, then serve to name ids
 * and to offer a country's networks. rows() hands out indexes into the full list, and replace(),
 * remove() and choiceOf() take them back, so callers must fetch the rows again after a removal.
 */
#include "admin/RestrictionListModel.h"

#include <cstring>

#include "core/connection/RecordText.h"
#include "core/database/CQVRDatabase.h"

namespace admin {

namespace {

// The last value is the country id, which has no use for protocols and stays 0.
const NamedId kProtocols[] = {{u"GSM", 1, 0}, {u"HSCSD", 2, 0}, {u"GPRS", 3, 0}};

}  // namespace

RestrictionListModel::RestrictionListModel(AdminLists& lists, std::vector<NamedId> countries,
                                           std::vector<NamedId> providers)
    : lists_(lists), countries_(std::move(countries)), providers_(std::move(providers)) {}

std::vector<NamedId> RestrictionListModel::storedCountries() {
    std::vector<NamedId> found;
    CQVRDatabase db;
    const WORD count = db.GetRecordCount(ELEM_COUNTRY);
    // The marker for an unavailable count is tested before the index, so it yields an empty list
    // instead of being used as a number of records.
    for (LONG i = 0; count != CQVRDatabase::kCountUnavailable && i < count; ++i) {
        COUNTRY record;
        std::memset(&record, 0, sizeof record);
        // A record that cannot be read is left out, so the list may be shorter than the count.
        if (db.GetCountry(&record, i, 1)) {
            found.push_back(NamedId{recordText(record.name), record.id, record.id});
        }
    }
    return found;
}

std::vector<NamedId> RestrictionListModel::storedProviders() {
    std::vector<NamedId> found;
    CQVRDatabase db;
    const WORD count = db.GetRecordCount(ELEM_ISP);
    for (LONG i = 0; count != CQVRDatabase::kCountUnavailable && i < count; ++i) {
        ISP record;
        std::memset(&record, 0, sizeof record);
        if (db.GetISP(&record, i, 1)) {
            // The provider keeps its country's id, by which networksOf() picks it.
            found.push_back(NamedId{recordText(record.name), record.id, record.countryId});
        }
    }
    return found;
}

std::u16string RestrictionListModel::countryName(DWORD id) const {
    if (id == kAnyId) {
        return kAllText;
    }
    for (const NamedId& country : countries_) {
        if (country.id == id) {
            return country.name;
        }
    }
    // An unknown id gives an empty text, so a restriction whose country is no longer stored still
    // gets its row and can be removed.
    return u"";
}

std::u16string RestrictionListModel::networkName(DWORD id) const {
    if (id == kAnyId) {
        return kAllText;
    }
    for (const NamedId& provider : providers_) {
        if (provider.id == id) {
            return provider.name;
        }
    }
    return u"";
}

std::u16string RestrictionListModel::protocolName(DWORD id) {
    if (id == kAnyId) {
        return kAllText;
    }
    for (const NamedId& protocol : kProtocols) {
        if (protocol.id == id) {
            return protocol.name;
        }
    }
    return u"";
}

std::vector<RestrictionListModel::Row> RestrictionListModel::rows() const {
    std::vector<Row> shown;
    for (size_t i = 0; i < lists_.restrictions.size(); ++i) {
        const DISABLE& record = lists_.restrictions[i];
        // The index i counts records of both levels, so the shown rows may carry gaps, such as 0
        // and 2.
        if (record.userLevel == levelNumber(level_)) {
            shown.push_back(
                Row{i, countryName(record.countryId), networkName(record.ispId), protocolName(record.protocolId)});
        }
    }
    return shown;
}

std::vector<NamedId> RestrictionListModel::networksOf(DWORD countryId) const {
    std::vector<NamedId> found;
    for (const NamedId& provider : providers_) {
        // Only an exact match counts: kAnyId does not stand for every country here, and finds just
        // providers stored with that very value.
        if (provider.countryId == countryId) {
            found.push_back(provider);
        }
    }
    return found;
}

std::vector<NamedId> RestrictionListModel::protocols() {
    return std::vector<NamedId>(std::begin(kProtocols), std::end(kProtocols));
}

bool RestrictionListModel::roamingDisabled() const { return lists_.roamingDisabled[static_cast<size_t>(level_)] != 0; }

void RestrictionListModel::setRoamingDisabled(bool disabled) {
    lists_.roamingDisabled[static_cast<size_t>(level_)] = disabled ? 1 : 0;
}

DISABLE RestrictionListModel::recordFor(const Choice& choice) const {
    DISABLE record;
    // Clears the fields not set below, so that no stray memory ends up in the stored record.
    std::memset(&record, 0, sizeof record);
    record.userLevel = levelNumber(level_);
    record.countryId = choice.country;
    record.ispId = choice.network;
    record.protocolId = choice.protocol;
    return record;
}

size_t RestrictionListModel::add(const Choice& choice) {
    lists_.restrictions.push_back(recordFor(choice));
    // The new record is always last, so this is its index.
    return lists_.restrictions.size() - 1;
}

void RestrictionListModel::replace(size_t record, const Choice& choice) {
    // An index out of range throws here and in choiceOf(), whereas remove() ignores it.
    lists_.restrictions.at(record) = recordFor(choice);
}

void RestrictionListModel::remove(size_t record) {
    if (record < lists_.restrictions.size()) {
        lists_.restrictions.erase(lists_.restrictions.begin() + static_cast<std::ptrdiff_t>(record));
    }
}

RestrictionListModel::Choice RestrictionListModel::choiceOf(size_t record) const {
    const DISABLE& found = lists_.restrictions.at(record);
    return Choice{found.countryId, found.ispId, found.protocolId};
}

}  // namespace admin
