#pragma once
// The engine's own scheme factory, one object for the process: it serves
// "http", "https", "ftp", "zorbtp", "nc" and "mailto" and every URL without a
// known scheme (being registered first). Its fetcher is the widget's cache
// filter, which the widget hands over when it is created; a process has at
// most one widget.
//
// Requests: a URL record (UrlRecord) for http, https, ftp, mailto and URLs
// without a scheme; a simple request (SimpleRequest) for zorbtp; none for nc,
// so that a navigation to it does nothing.

#include <cstdint>

#include "engine/browser/requests/Fetcher.h"
#include "engine/browser/schemes/ProcessSchemeFactory.h"
#include "engine/browser/schemes/SchemeFactory.h"

namespace qvr {

class SchemeRegistry;

// The factory object (factory()) comes from ProcessSchemeFactory: its AddRef
// and Release answer 1 and it is never freed.
class EngineSchemeFactory : public ProcessSchemeFactory<EngineSchemeFactory> {
public:
    // Keeps the widget's cache filter (one reference) as the fetcher of every
    // request, in place of an earlier one, and registers the built-in schemes
    // in the process's registry the first time. false when a scheme could not
    // be registered.
    static bool setUp(Fetcher* cacheFilter);
    // Registers the built-in schemes under their fixed ids, in this order:
    // http 1, https 2, ftp 3, zorbtp 4, nc 5, mailto 6. false when one could
    // not be registered.
    static bool registerSchemes(SchemeRegistry& registry);
    // Drops the reference on the cache filter, when the widget goes: later
    // requests of the engine's schemes get no fetcher.
    static void releaseFetcher();
    // Stops what the cache filter is doing (its Cancel); nothing without one.
    static void cancelFetcher();

private:
    friend class ProcessSchemeFactory<EngineSchemeFactory>;
    static int32_t makeRequest(const char* url, int32_t schemeId, int32_t schemeLength, NavRequest** request);
    // The cache filter with one more reference for the caller, or nullptr.
    static Fetcher* makeFetcher(NavRequest* request);
    static Fetcher* takeFetcher();
};

}  // namespace qvr
