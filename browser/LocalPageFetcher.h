#pragma once
// The fetcher of the built-in pages, one object for the process, on the
// thread that navigates. Start serves a request of the built-in schemes by its
// kind:
//   resource, HELP, SPLASH  the page record stored under the host's name (or
//                           "HELP", "SPLASH") in the browser's module is
//                           handed to the loader in a one-record set; 0.
//   PREFS                   the query's values go into the settings record
//                           and, when one was taken, to the navigating widget
//                           (ApplySettings); no page is shown: -1. A PREFS
//                           address the user typed, or one reached from the
//                           suite's own built-in pages, applies at once; from
//                           anywhere else (a tapped link or a form of a proxy
//                           page, a page file) the host first asks the user,
//                           and without a host nothing changes.
//   SNAPSHOT, BOOKMARK,     the host (the main window) shows the Open sheet on
//   OFFLINE, ABOUT          its Drovixs, Bookmarks or first page, or the About
//                           box; 0, nothing delivered.
//   OFFLINE with a query    a kept request or its reply from the host's
//                           offline store (OfflinePage.h).
// Every failure answers -1 and reports nothing, and so does a request of any
// other scheme, and so do the kinds of the main window without a host.
//
// Slots (Fetcher.h):
//   0, 1  AddRef and Release answer 1; the object is never freed
//   3     Cancel does nothing: everything happens inside Start
//   4     ResolveUrl hands back the page's URL text it was given, length 0

#include <cstdint>
#include <string_view>

#include "engine/browser/page/Loader.h"
#include "engine/browser/requests/Fetcher.h"

namespace qvrweb {

class LocalRequest;
class PrefsQuery;
struct OfflineStore;

// What the main window does for the built-in pages (UI thread).
struct BuiltInPageHost {
    void (*showOpenSheet)(int page) = nullptr;
    void (*showAbout)() = nullptr;
    // True when the user agrees to the settings a PREFS address brings.
    bool (*confirmPrefs)(const PrefsQuery& prefs) = nullptr;
    // The main window's offline store, or null when it has none.
    OfflineStore* (*offlineStore)() = nullptr;
};
// The host, or null; it must outlive its registration.
void SetBuiltInPageHost(const BuiltInPageHost* host);

// Pure: whether a PREFS navigation applies without asking: one not started
// from a page (typed, a menu, a bookmark), or one started from a page of the
// built-in schemes.
bool PrefsSourceIsTrusted(int32_t tapOrigin, std::string_view currentPageUrl);

class LocalPageFetcher {
public:
    static qvr::Fetcher* fetcher();

private:
    static int32_t addRef(qvr::Fetcher* fetcher);
    static int32_t release(qvr::Fetcher* fetcher);
    static int32_t start(qvr::Fetcher* fetcher, qvr::NavigationParams* params, qvr::LoaderSink* sink);
    static int32_t cancel(qvr::Fetcher* fetcher);
    static int32_t resolveUrl(qvr::Fetcher* fetcher, qvr::NavRequest* request, const char* pageUrl, char** text,
                              int32_t* length);

    static int32_t deliverResource(const LocalRequest& request, qvr::LoaderSink* sink);
    static int32_t applyPrefs(const LocalRequest& request, const qvr::NavigationParams& params, qvr::LoaderSink* sink);

    static const qvr::FetcherTable kTable;
};

}  // namespace qvrweb
