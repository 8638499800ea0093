/*
 * Carries a URL from text to a running navigation. The registry's match supplies a factory, the
 * factory puts a request into the parameters, and the loader sink then decides whether a fetcher
 * is started; mailto skips loader and fetcher. The parameters own the request's reference for the
 * length of the call, and the paths after its creation end by releasing it. The plain functions
 * near the top adapt the process-wide objects to the loader's service table.
 */
#include "engine/browser/schemes/NavigationDispatch.h"

#include <cstring>
#include <string_view>

#include "core/services/MailLauncher.h"
#include "engine/browser/page/EngineServices.h"
#include "engine/browser/schemes/ContentHandlerRegistry.h"
#include "engine/browser/schemes/SchemeRegistry.h"
#include "engine/support/CountedReference.h"
#include "platform/text/WideText.h"

namespace qvr {

namespace {

void releaseRequest(NavigationParams* params) {
    if (params->request) {
        NavRequest* request = params->request;
        // Cleared before the release, so the parameters never point to a request whose reference
        // is already given up.
        params->request = nullptr;
        request->table->release(request);
    }
}

// A mailto URL goes to the mail program with the text after "mailto:", as
// wide text; a URL with nothing after the colon starts nothing.
int32_t launchMail(const char* url, int32_t schemeLength) {
    std::string_view text(url);
    // With "mailto:x" the scheme length is 6, the text starts at 7 and "x" is passed on. "mailto:"
    // has size 7 and stops here, as does the bare word "mailto" with size 6, before index 6 is
    // read.
    const size_t afterColon = static_cast<size_t>(schemeLength) + 1;
    if (text.size() <= afterColon || text[static_cast<size_t>(schemeLength)] != ':') {
        return kNavigateNothing;
    }
    const std::u16string address = plat::ansiToWide(text.substr(afterColon));
    return brLaunchMail(address.c_str()) ? kNavigateDone : kNavigateNothing;
}

int32_t processRequestForUrl(const char* url, NavRequest** request) {
    return NavigationDispatch::process().requestForUrl(url, request);
}

int32_t processContentStream(uint32_t kind, ContentStream** stream) {
    return ContentHandlerRegistry::process().createStream(kind, stream);
}

}  // namespace

const NavigationDispatch& NavigationDispatch::process() {
    // Holds only a reference to the registry, which is never destroyed, so the dispatch stays
    // usable during static teardown.
    static const NavigationDispatch dispatch(SchemeRegistry::process());
    return dispatch;
}

int32_t NavigationDispatch::navigate(const char* url, NavigationParams* params, LoaderSink* sink) const {
    if (!url || !params || !sink) {
        return kNavigateBadArgument;
    }
    // If a factory failed without writing this word, the caller's old pointer would otherwise be
    // released below as if it were the new request.
    params->request = nullptr;
    SchemeRegistry::Match match;
    if (!schemes_.find(url, &match)) {
        return kNavigateNothing;
    }
    const auto factory = CountedReference<SchemeFactory>::adopt(match.factory);  // the lookup's reference
    const int32_t made = factory->table->createRequest(factory, url, match.schemeId, match.schemeLength, params);
    if (made != 0 || !params->request) {
        releaseRequest(params);
        return kNavigateNothing;
    }

    int32_t result = kNavigateDone;
    // The request made for mailto only shows that the factory accepts the URL; the address is
    // taken from the URL itself, and the sink is not called.
    if (match.schemeId == kSchemeMailto) {
        result = launchMail(url, match.schemeLength);
    } else {
        // An answer other than kBeginFetch and kBeginRefused needs no fetcher and leaves the
        // result at kNavigateDone.
        const int32_t begun = sink->table->beginNavigation(sink, params);
        if (begun == kBeginFetch) {
            Fetcher* made = nullptr;
            CountedReference<Fetcher> fetcher;
            // The pointer is adopted only on success; a failed call and a success without a
            // fetcher both leave `fetcher` empty.
            if (factory->table->createFetcher(factory, params->request, &made) == 0) {
                fetcher = CountedReference<Fetcher>::adopt(made);
            }
            if (fetcher) {
                result = fetcher->table->start(fetcher, params, sink);
            } else {
                // Nothing will ever feed the navigation the loader has begun:
                // end it as one that could not be set up.
                sink->table->onError(sink, 0, 0);
                result = kNavigateNothing;
            }
        } else if (begun == kBeginRefused) {
            result = kNavigateNothing;
        }
    }
    // Drops this call's reference once start has returned; a loader or fetcher that still needs
    // the request must hold its own.
    releaseRequest(params);
    return result;
}

int32_t NavigationDispatch::requestForUrl(const char* url, NavRequest** request) const {
    if (!request) {
        return -1;
    }
    *request = nullptr;
    SchemeRegistry::Match match;
    if (!url || !schemes_.find(url, &match)) {
        return -1;
    }
    // Stands in for a navigation's parameters because factories write only there; just the request
    // is taken out, and its reference passes to the caller.
    NavigationParams scratch;
    int32_t made = -1;
    {
        const auto factory = CountedReference<SchemeFactory>::adopt(match.factory);  // the lookup's reference
        made = factory->table->createRequest(factory, url, match.schemeId, match.schemeLength, &scratch);
    }
    if (made != 0 || !scratch.request) {
        releaseRequest(&scratch);
        return -1;
    }
    *request = scratch.request;
    return 0;
}

void NavigationDispatch::provideServices(EngineServices& services) {
    // Sets these two entries and leaves the rest of the table as it was.
    services.requestForUrl = processRequestForUrl;
    services.createContentStream = processContentStream;
}

}  // namespace qvr
