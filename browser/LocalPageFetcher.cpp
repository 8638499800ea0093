#include "browser/LocalPageFetcher.h"

#include <string>

#include "browser/BrowserModule.h"
#include "browser/BuiltInPageResources.h"
#include "browser/LocalRecordSet.h"
#include "browser/LocalRequest.h"
#include "browser/LocalSchemeFactory.h"
#include "browser/PrefsQuery.h"
#include "browser/QVRSettings.h"
#include "browser/SettingsHandOver.h"
#include "platform/text/WideText.h"

namespace qvrweb {

namespace {

constexpr int32_t kServed = 0;
constexpr int32_t kNotServed = -1;

}  // namespace

const qvr::FetcherTable LocalPageFetcher::kTable = {
    &LocalPageFetcher::addRef, &LocalPageFetcher::release, &LocalPageFetcher::start, &LocalPageFetcher::cancel,
    &LocalPageFetcher::resolveUrl,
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
    if (!request || !LocalSchemeFactory::isLocalScheme(request->schemeId())) {
        return kNotServed;
    }
    switch (request->kind()) {
    case BuiltInPageKind::Resource:
    case BuiltInPageKind::Help:
    case BuiltInPageKind::Splash: return deliverResource(*request, sink);
    case BuiltInPageKind::Prefs: return applyPrefs(*request, sink);
    case BuiltInPageKind::Snapshot:
    case BuiltInPageKind::Bookmark:
    case BuiltInPageKind::Offline:
    case BuiltInPageKind::About: break;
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
    const std::vector<uint8_t>* data = browserModule().namedData(kRcDataResourceType, name);
    if (!data || data->empty()) {
        return kNotServed;
    }
    LocalRecordSet* set = LocalRecordSet::Create(data->data(), data->size());
    if (!set) {
        return kNotServed;
    }
    sink->table->onRecords(sink, set, fetcher());
    sink->table->onComplete(sink);
    sink->table->onEnd(sink);
    // The loader holds its own reference when it keeps the set.
    set->Release();
    return kServed;
}

int32_t LocalPageFetcher::applyPrefs(const LocalRequest& request, qvr::LoaderSink* sink) {
    const PrefsQuery prefs = PrefsQuery::parse(request.query());
    if (prefs.applyTo(programSettings())) {
        qvr::WidgetInstance* widget = sink->loader ? sink->loader->owner : nullptr;
        if (widget) {
            ApplySettings(widget);
        }
    }
    return kNotServed;
}

}  // namespace qvrweb
