#pragma once
// What the Networks page does to the sheet's restriction list, apart from
// the window: the rows for a level with country, provider and protocol
// names, the choices of the three combo boxes, adding, replacing and
// removing restrictions, and each level's roaming flag.

#include <optional>
#include <string>
#include <vector>

#include "admin/AdminLists.h"
#include "admin/UserLevel.h"

namespace admin {

inline constexpr const char16_t* kAllText = u"<ALL>";

struct NamedId {
    std::u16string name;
    DWORD id = 0;
    DWORD countryId = 0;  // providers: their home country
};

class RestrictionListModel {
public:
    struct Row {
        size_t record = 0;
        std::u16string country;
        std::u16string network;
        std::u16string protocol;
    };
    struct Choice {
        DWORD country = kAnyId;
        DWORD network = kAnyId;
        DWORD protocol = kAnyId;
    };

    // `countries` and `providers` name the ids (the COUNTRY and ISP records).
    RestrictionListModel(AdminLists& lists, std::vector<NamedId> countries, std::vector<NamedId> providers);
    // The names read from the connection database.
    static std::vector<NamedId> storedCountries();
    static std::vector<NamedId> storedProviders();

    int level() const { return level_; }
    void setLevel(int level) { level_ = level; }

    std::vector<Row> rows() const;
    const std::vector<NamedId>& countries() const { return countries_; }
    // The providers at home in a country (each combo box adds "<ALL>", 9999).
    std::vector<NamedId> networksOf(DWORD countryId) const;
    // "GSM", "HSCSD", "GPRS" with their protocol ids.
    static std::vector<NamedId> protocols();

    bool roamingDisabled() const;
    void setRoamingDisabled(bool disabled);

    // A restriction of the current level, appended; returns its record index.
    size_t add(const Choice& choice);
    void replace(size_t record, const Choice& choice);
    void remove(size_t record);
    Choice choiceOf(size_t record) const;

private:
    std::u16string countryName(DWORD id) const;
    std::u16string networkName(DWORD id) const;
    static std::u16string protocolName(DWORD id);
    DISABLE recordFor(const Choice& choice) const;

    AdminLists& lists_;
    std::vector<NamedId> countries_;
    std::vector<NamedId> providers_;
    int level_ = kStartLevel;
};

}  // namespace admin
