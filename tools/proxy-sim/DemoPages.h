#pragma once
// The demo site the simulator can serve (proxy-sim --demo): the browser's
// start and home pages in its five languages, a news page with text, a link,
// an image and a search form, a news archive longer than the screen, the
// search's results (for any query), a weather page, a long page of about
// 150 KB, a profile page (also the browser's Profile address) with a settings
// link, and the eleven pages of the browser's loading self-test. Every page
// address a page of the site names is a page of the site.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "tools/proxy-sim/ProxyWire.h"

namespace proxysim {

inline constexpr char kDemoStartPage[] = "http://mobile.velmora.net/en/start/";
inline constexpr char kDemoGermanStartPage[] = "http://mobil.velmora.net/de/start/";
inline constexpr char kDemoNewsPage[] = "http://news.velmora.test/demo";
// Linked from the bottom of the news page: many headlines, so that the page scrolls.
inline constexpr char kDemoArchivePage[] = "http://news.velmora.test/archive";
inline constexpr char kDemoWeatherPage[] = "http://weather.velmora.test/";
// The search form's action; its results page answers every query.
inline constexpr char kDemoSearchPage[] = "http://news.velmora.test/search";
// A page longer than one reply packet carries (at least kDemoLongPageBytes).
inline constexpr char kDemoLongPage[] = "http://news.velmora.test/long";
inline constexpr size_t kDemoLongPageBytes = 150 * 1024;
// A profile page whose link sets the browser's proxy and user (a PREFS address).
inline constexpr char kDemoProfilePage[] = "http://mobile.velmora.net/en/profile/";
// The address of the browser's Profile command, answered with the profile page.
inline constexpr char kDemoProfileAddress[] = "zorbtp://prefs/";
inline constexpr char kDemoProfileLink[] = "local://PREFS?U=visitor&S=proxy.velmora.test:8080";

// (URL, page record) pairs.
std::vector<std::pair<std::string, Bytes>> demoPages();

}  // namespace proxysim
