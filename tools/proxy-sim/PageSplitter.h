#pragma once
// How the proxy sends a page too long for one reply packet: a reply carries
// one top-level record per packet, so the page's body is cut into sub-pages.
// The first record is the page, whose body places one sub-page record
// (kind 10) for each run of its body's records; each sub-page is a page of
// its own (its URL is the page's with "#part-N" behind it) holding that run
// of records, moved up to its own top. Every record fits the given size.

#include <cstddef>
#include <vector>

#include "tools/proxy-sim/ProxyWire.h"

namespace proxysim {

// The page's records: the page itself when it is no longer than `largest`
// bytes, or when it is not a page with a body whose records can be parted
// (a single body record longer than about `largest` is sent as it is);
// otherwise the page with sub-pages and the sub-pages, in that order.
std::vector<Bytes> splitLongPage(const Bytes& page, size_t largest);

}  // namespace proxysim
