/*
 * Decides from the text of a URL whether a page gets the page flag, testing it against two
 * process-wide names that a mutex guards, so names can be replaced while other threads test URLs.
 */
#include "engine/browser/page/OwnSitePage.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "engine/browser/page/PageRecord.h"

namespace qvr {

namespace {

constexpr const char* kDefaultFirstSiteName = "velmora";
constexpr const char* kDefaultSecondSiteName = "zorb";
constexpr const char* kPdaMark = "pda";

// The cast to unsigned char matters for URL bytes of 0x80 and above: tolower is undefined for
// negative values.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct SiteNames {
    std::mutex lock;
    std::string first = kDefaultFirstSiteName;
    std::string second = kDefaultSecondSiteName;
};

SiteNames& siteNames() {
    static SiteNames names;
    return names;
}

// The empty check comes first because find reports an empty part at position 0, so a cleared name
// would match every URL.
bool holds(const std::string& text, const std::string& part) {
    return !part.empty() && text.find(part) != std::string::npos;
}

}  // namespace

uint32_t OwnSitePage::flagOfUrl(const char* url) {
    if (!url) {
        return 0;
    }
    const std::string text = lowered(url);
    if (!holds(text, kPdaMark)) {
        return 0;
    }
    SiteNames& names = siteNames();
    std::lock_guard lock(names.lock);
    return holds(text, names.first) || holds(text, names.second) ? 1 : 0;
}

uint32_t OwnSitePage::flagOfPage(const uint8_t* page) {
    if (!page || RecordKind(page) != kKindPage) {
        return 0;
    }
    return flagOfUrl(RecordUrl(page));
}

void OwnSitePage::setSiteNames(const std::string& first, const std::string& second) {
    SiteNames& names = siteNames();
    std::lock_guard lock(names.lock);
    // Stored lower-cased because flagOfUrl lowers only the URL; a name kept as "Zorb" would never
    // match.
    names.first = lowered(first);
    names.second = lowered(second);
}

void OwnSitePage::resetSiteNames() { setSiteNames(kDefaultFirstSiteName, kDefaultSecondSiteName); }

bool IsOwnSitePageUrl(const char* url) { return OwnSitePage::flagOfUrl(url) != 0; }

}  // namespace qvr
