#pragma once
// The demo site the simulator can serve (proxy-sim --demo): the browser's
// start page in English and German, a news page with text, links, an image
// and a form, a news archive longer than the screen, a profile page with a
// settings link, and the eleven pages of the browser's loading self-test.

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
// A profile page whose link sets the browser's proxy and user (a PREFS address).
inline constexpr char kDemoProfilePage[] = "http://mobile.velmora.net/en/profile/";
inline constexpr char kDemoProfileLink[] = "local://PREFS?U=visitor&S=proxy.velmora.test:8080";

// (URL, page record) pairs.
std::vector<std::pair<std::string, Bytes>> demoPages();

}  // namespace proxysim
