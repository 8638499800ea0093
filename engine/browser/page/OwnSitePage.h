#pragma once
// The page flag: whether a page belongs to the service's own mobile site.
// Only those pages are laid out again on the device (DeviceLayout) and have
// widened text runs written back while painting (PagePainter).
//
// A URL marks such a page when, lower-cased, it holds one of the two site
// names and also the text "pda". The two site names are settings; they start
// as "velmora" and "zorb".

#include <cstdint>
#include <string>

namespace qvr {

class OwnSitePage {
public:
    // The page flag of a URL text (0 or 1); 0 for nullptr.
    static uint32_t flagOfUrl(const char* url);
    // The page flag of a page record, from its URL; 0 for anything but a
    // page (kind 3) and for a page without URL.
    static uint32_t flagOfPage(const uint8_t* page);

    // Replaces the two site names (compared lower-cased); an empty name
    // matches nothing.
    static void setSiteNames(const std::string& first, const std::string& second);
    static void resetSiteNames();
};

// The widget services' form of the flag: whether a page URL is one to lay out again.
bool IsOwnSitePageUrl(const char* url);

}  // namespace qvr
