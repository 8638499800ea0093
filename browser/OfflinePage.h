#pragma once
// The built-in OFFLINE page with a query ("local://OFFLINE?TYPE=reply&ID=5"):
// shows a kept request (the page it was made from, with that page's form
// values) or the reply the proxy sent for it, in place of the whole document
// stack. The query is a list of key=value pairs separated by "&"; the keys,
// compared without case over their own length, are TYPE ("request", "reply"
// or "error", matched over the word's length without case; request when
// absent), OP ("view" or "delete", taken and without effect) and ID (the
// entry's id, decimal). A pair without "=" is skipped.
//
// The query comes from a URL and the entry from the store's database: an ID
// that is no number from 1 to 65535 names nothing, and a stored form state is
// only handed on when its record lies whole in what was stored.
//
// Runs on the thread that navigates (the widget's thread).

#include <cstdint>
#include <string_view>

#include "browser/OfflineStore.h"
#include "engine/browser/page/Loader.h"
#include "engine/browser/requests/Fetcher.h"
#include "engine/browser/requests/NavigationParams.h"

namespace qvrweb {

struct OfflinePageQuery {
    enum class Type { Request, Reply, Error };
    Type type = Type::Request;
    uint16_t id = 0;  // 0: missing or not a valid id
};

// Pure.
OfflinePageQuery ParseOfflinePageQuery(std::string_view query);

// Serves the page: begins a navigation on `sink` that replaces the stack
// (reload, no history entry), then hands it the entry's records through
// `fetcher`. 0 when served; -1 when the query names no entry, the store is
// missing, the entry can't be read or holds no records of the wanted kind.
int32_t ServeOfflinePage(OfflineStore* store, std::string_view query, const qvr::NavigationParams& params,
                         qvr::LoaderSink* sink, qvr::Fetcher* fetcher);

}  // namespace qvrweb
