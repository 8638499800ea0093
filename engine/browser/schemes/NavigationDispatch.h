#pragma once
// Opening a URL: the scheme registry picks the factory, the factory makes the
// request, and then either the mail program is started (mailto) or the
// widget's loader begins the navigation and the factory's fetcher loads it.
// Every module that opens a URL goes through `navigate`; the loader turns the
// final URL of a document into a request through `requestForUrl`.

#include <cstdint>

#include "engine/browser/page/Loader.h"
#include "engine/browser/requests/ContentStream.h"
#include "engine/browser/requests/NavRequest.h"
#include "engine/browser/requests/NavigationParams.h"

namespace qvr {

class SchemeRegistry;
struct EngineServices;

// Results of navigate.
enum NavigateResult : int32_t {
    kNavigateDone = 0,         // handed to the loader and the fetcher, or to the mail program
    kNavigateBadArgument = 5,  // no URL, parameters or sink
    kNavigateNothing = -1,     // no request, no fetcher, refused by the loader or the mail program
};

class NavigationDispatch {
public:
    explicit NavigationDispatch(const SchemeRegistry& schemes) : schemes_(schemes) {}

    // Dispatch over the process's registries.
    static const NavigationDispatch& process();

    // Opens an 8-bit URL. Word 0 of the parameters is filled with the request
    // (whatever it held is not looked at) and is released and cleared before
    // this returns. A fetcher that fails to start reports that to the sink
    // itself; its result is returned.
    int32_t navigate(const char* url, NavigationParams* params, LoaderSink* sink) const;

    // A new request (one reference) for an 8-bit URL from its scheme's
    // factory; 0, or -1 and none.
    int32_t requestForUrl(const char* url, NavRequest** request) const;

    // The loader's entries for scheme factories and content handlers, over
    // the process's registries.
    static void provideServices(EngineServices& services);

private:
    const SchemeRegistry& schemes_;
};

}  // namespace qvr
