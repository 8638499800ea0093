/*
 * Answers navigations to the built-in pages by the kind their request already carries. The start
 * slot rejects foreign requests, then hands page records to the loader, passes settings on, or
 * calls the main window through the registered host callbacks. The host pointer is the one piece
 * of changeable state here, so callbacks are tested before use and a missing one yields -1 or, for
 * the offline store, a null store. Everything finishes inside start, which is why the reference
 * and cancel slots have nothing to track.
 */
#include "browser/LocalPageFetcher.h"

#include <cctype>
#include <string>

#include "browser/BrowserModule.h"
#include "browser/BuiltInPageResources.h"
#include "browser/LocalRecordSet.h"
#include "browser/LocalRequest.h"
#include "browser/LocalSchemeFactory.h"
#include "browser/OfflinePage.h"
#include "browser/PrefsQuery.h"
#include "browser/QVRSettings.h"
#include "browser/SettingsHandOver.h"
#include "engine/browser/widget/WidgetApi.h"
#include "platform/text/WideText.h"

namespace qvrweb {

namespace {

constexpr int32_t kServed = 0;
constexpr int32_t kNotServed = -1;

const BuiltInPageHost* g_host = nullptr;

// These must stay in lower case with their colon: the comparison folds the page's address and not
// the prefix, and the colon keeps "resource:x" from matching "res:".
constexpr std::string_view kBuiltInSchemes[] = {"res:", "puma:", "local:", "splash:", "about:", "help:"};

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        // The cast to unsigned char matters because tolower is undefined for negative values,
        // which a plain char above 127 can have.
        const char a = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        if (a != prefix[i]) {
            return false;
        }
    }
    return true;
}

// Copies the address into a string of its own. Without a widget, a status or an address the result
// is empty, which matches no built-in prefix, so the caller then goes on to ask the user.
std::string currentPageUrl(qvr::WidgetInstance* widget) {
    qvr::ZorbWidStatus status;
    if (!widget || zorbWidGetStatus(widget, &status, nullptr, 0, nullptr, 0) != 0 || !status.url) {
        return {};
    }
    return status.url;
}

}  // namespace

void SetBuiltInPageHost(const BuiltInPageHost* host) { g_host = host; }

bool PrefsSourceIsTrusted(int32_t tapOrigin, std::string_view currentPage) {
    if (tapOrigin == 0) {
        return true;
    }
    for (std::string_view scheme : kBuiltInSchemes) {
        if (startsWithNoCase(currentPage, scheme)) {
            return true;
        }
    }
    return false;
}

const qvr::FetcherTable LocalPageFetcher::kTable = {
    &LocalPageFetcher::addRef, &LocalPageFetcher::release,    &LocalPageFetcher::start,
    &LocalPageFetcher::cancel, &LocalPageFetcher::resolveUrl,
};

qvr::Fetcher* LocalPageFetcher::fetcher() {
    static qvr::Fetcher object{&kTable};
    return &object;
}

int32_t LocalPageFetcher::addRef(qvr::Fetcher*) { return 1; }

int32_t LocalPageFetcher::release(qvr::Fetcher*) { return 1; }

int32_t LocalPageFetcher::start(qvr::Fetcher*, qvr::NavigationParams* params, qvr::LoaderSink* sink) {
    if (!params || !sink) {
        return kNotServed;
    }
    const LocalRequest* request = LocalRequest::from(params->request);
    // Both tests are needed: the first gives the request's parts only when it is a LocalRequest,
    // the second requires its id to be one the scheme factory has registered.
    if (!request || !LocalSchemeFactory::isLocalScheme(request->schemeId())) {
        return kNotServed;
    }
    switch (request->kind()) {
    case BuiltInPageKind::Resource:
    case BuiltInPageKind::Help:
    case BuiltInPageKind::Splash: return deliverResource(*request, sink);
    case BuiltInPageKind::Prefs: return applyPrefs(*request, *params, sink);
    case BuiltInPageKind::Snapshot:
    case BuiltInPageKind::Bookmark:
    case BuiltInPageKind::Offline:
        // This comes before the Open sheet's host check, so an offline request with a query never
        // opens the sheet. Without a host or its callback the store is passed on as null.
        if (request->kind() == BuiltInPageKind::Offline && request->hasQuery()) {
            OfflineStore* store = g_host && g_host->offlineStore ? g_host->offlineStore() : nullptr;
            return ServeOfflinePage(store, request->query(), *params, sink, fetcher());
        }
        if (!g_host || !g_host->showOpenSheet) {
            return kNotServed;
        }
        // OFFLINE without a query asks for a sheet page the Open sheet does
        // not have: it opens on its first page.
        g_host->showOpenSheet(request->kind() == BuiltInPageKind::Snapshot   ? 2
                              : request->kind() == BuiltInPageKind::Bookmark ? 1
                                                                             : 0);
        return kServed;
    case BuiltInPageKind::About:
        if (!g_host || !g_host->showAbout) {
            return kNotServed;
        }
        g_host->showAbout();
        return kServed;
    }
    return kNotServed;
}

int32_t LocalPageFetcher::cancel(qvr::Fetcher*) { return 0; }

int32_t LocalPageFetcher::resolveUrl(qvr::Fetcher*, qvr::NavRequest*, const char* pageUrl, char** text,
                                     int32_t* length) {
    if (text) {
        *text = const_cast<char*>(pageUrl);
    }
    if (length) {
        *length = 0;
    }
    return 0;
}

int32_t LocalPageFetcher::deliverResource(const LocalRequest& request, qvr::LoaderSink* sink) {
    std::u16string name;
    switch (request.kind()) {
    case BuiltInPageKind::Help: name = kHelpResourceName; break;
    case BuiltInPageKind::Splash: name = kSplashResourceName; break;
    default: name = plat::ansiToWide(request.host()); break;
    }
    if (name.empty()) {
        return kNotServed;
    }
    // The bytes found here are only read. The record set made below takes its own copy, which the
    // engine may then change.
    const std::vector<uint8_t>* data = browserModule().namedData(kRcDataResourceType, name);
    if (!data || data->empty()) {
        return kNotServed;
    }
    LocalRecordSet* set = LocalRecordSet::Create(data->data(), data->size());
    if (!set) {
        return kNotServed;
    }
    // The loader gets the records first, then the completion, then the end; the set has to stay
    // referenced here until all three calls are over.
    sink->table->onRecords(sink, set, fetcher());
    sink->table->onComplete(sink);
    sink->table->onEnd(sink);
    // The loader holds its own reference when it keeps the set.
    set->Release();
    return kServed;
}

// Ends with -1 even when settings were applied, because no page results from it. A query without
// usable values stops before the user is asked.
int32_t LocalPageFetcher::applyPrefs(const LocalRequest& request, const qvr::NavigationParams& params,
                                     qvr::LoaderSink* sink) {
    const PrefsQuery prefs = PrefsQuery::parse(request.query());
    if (prefs.empty()) {
        return kNotServed;
    }
    qvr::WidgetInstance* widget = qvr::WidgetOfLoaderSink(sink);
    if (!PrefsSourceIsTrusted(params.tapOrigin, currentPageUrl(widget))) {
        // A page can't change the proxy or the account behind the user's back.
        if (!g_host || !g_host->confirmPrefs || !g_host->confirmPrefs(prefs)) {
            return kNotServed;
        }
    }
    // The settings record is changed first, and the widget is updated only if applyTo reports
    // true. Without a widget the record still keeps the new values.
    if (prefs.applyTo(programSettings())) {
        if (widget) {
            ApplySettings(widget);
        }
    }
    return kNotServed;
}

}  // namespace qvrweb
