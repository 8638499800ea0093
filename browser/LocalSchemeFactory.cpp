/*
 * Registers the built-in scheme names with the engine and turns their ids into page roles.
 * Registration fills the ids, which request making and the fetcher's scheme check then read. The
 * mutex covers registration alone; the ids are atomic so that lookups need no lock.
 */
#include "browser/LocalSchemeFactory.h"

#include <atomic>
#include <mutex>

#include "browser/LocalPageFetcher.h"
#include "browser/LocalRequest.h"

namespace qvrweb {

namespace {

// The scheme names stay with the engine's registry for the whole process.
constexpr const char* kResScheme = "res";
constexpr const char* kPumaScheme = "puma";
constexpr const char* kLocalScheme = "local";
constexpr const char* kSplashScheme = "splash";
constexpr const char* kAboutScheme = "about";
constexpr const char* kHelpScheme = "help";

std::atomic<int32_t> resId{0};
std::atomic<int32_t> splashId{0};
std::atomic<int32_t> aboutId{0};
std::atomic<int32_t> helpId{0};
std::mutex registration;
bool registered = false;

}  // namespace

int32_t LocalSchemeFactory::resSchemeId() { return resId.load(); }
int32_t LocalSchemeFactory::splashSchemeId() { return splashId.load(); }
int32_t LocalSchemeFactory::aboutSchemeId() { return aboutId.load(); }
int32_t LocalSchemeFactory::helpSchemeId() { return helpId.load(); }

bool LocalSchemeFactory::isLocalScheme(int32_t schemeId) {
    // An id of 0 means not registered yet, so it is excluded first; otherwise a request with id 0
    // would match each id still unset.
    return schemeId != 0 && (schemeId == resId.load() || schemeId == splashId.load() || schemeId == aboutId.load() ||
                             schemeId == helpId.load());
}

bool LocalSchemeFactory::registerSchemes() {
    std::lock_guard guard(registration);
    if (!registered) {
        // The three names of one scheme share the id the first one gets.
        registered = registerName(kResScheme, resId) && registerName(kPumaScheme, resId) &&
                     registerName(kLocalScheme, resId) && registerName(kSplashScheme, splashId) &&
                     registerName(kAboutScheme, aboutId) && registerName(kHelpScheme, helpId);
    }
    return registered;
}

int32_t LocalSchemeFactory::makeRequest(const char* url, int32_t schemeId, int32_t schemeLength,
                                        qvr::NavRequest** request) {
    // "res", "puma" and "local" keep this default, and their host then picks the kind. With the
    // splash id, "splash:help" still becomes a splash page.
    LocalSchemeRole role = LocalSchemeRole::ByHost;
    if (schemeId != 0 && schemeId == splashId.load()) {
        role = LocalSchemeRole::Splash;
    } else if (schemeId != 0 && schemeId == aboutId.load()) {
        role = LocalSchemeRole::About;
    } else if (schemeId != 0 && schemeId == helpId.load()) {
        role = LocalSchemeRole::Help;
    }
    return LocalRequest::make(url, schemeId, schemeLength, role, request);
}

qvr::Fetcher* LocalSchemeFactory::makeFetcher(qvr::NavRequest*) { return LocalPageFetcher::fetcher(); }

bool RegisterLocalSchemes() { return LocalSchemeFactory::registerSchemes(); }

}  // namespace qvrweb
