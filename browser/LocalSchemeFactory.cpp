#include "browser/LocalSchemeFactory.h"

#include <atomic>
#include <mutex>

#include "browser/LocalPageFetcher.h"
#include "browser/LocalRequest.h"
#include "engine/browser/schemes/SchemeRegistry.h"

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

// Registers `name` under the id `known` holds, or under a new one when it
// holds 0; true when the registry took it.
bool registerName(const char* name, std::atomic<int32_t>& known) {
    int32_t id = known.load();
    const int32_t given = RegisterSchemeFactory(LocalSchemeFactory::factory(), name, &id);
    if (given == 0) {
        return false;
    }
    known.store(given);
    return true;
}

}  // namespace

const qvr::SchemeFactoryTable LocalSchemeFactory::kTable = {
    &LocalSchemeFactory::addRef,
    &LocalSchemeFactory::release,
    &LocalSchemeFactory::createRequest,
    &LocalSchemeFactory::createFetcher,
};

qvr::SchemeFactory* LocalSchemeFactory::factory() {
    static qvr::SchemeFactory object{&kTable};
    return &object;
}

int32_t LocalSchemeFactory::resSchemeId() { return resId.load(); }
int32_t LocalSchemeFactory::splashSchemeId() { return splashId.load(); }
int32_t LocalSchemeFactory::aboutSchemeId() { return aboutId.load(); }
int32_t LocalSchemeFactory::helpSchemeId() { return helpId.load(); }

bool LocalSchemeFactory::isLocalScheme(int32_t schemeId) {
    return schemeId != 0 && (schemeId == resId.load() || schemeId == splashId.load() ||
                             schemeId == aboutId.load() || schemeId == helpId.load());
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

int32_t LocalSchemeFactory::addRef(qvr::SchemeFactory*) { return 1; }

int32_t LocalSchemeFactory::release(qvr::SchemeFactory*) { return 1; }

int32_t LocalSchemeFactory::createRequest(qvr::SchemeFactory*, const char* url, int32_t schemeId,
                                          int32_t schemeLength, qvr::NavigationParams* params) {
    if (!params) {
        return -1;
    }
    params->request = nullptr;
    LocalSchemeRole role = LocalSchemeRole::ByHost;
    if (schemeId != 0 && schemeId == splashId.load()) {
        role = LocalSchemeRole::Splash;
    } else if (schemeId != 0 && schemeId == aboutId.load()) {
        role = LocalSchemeRole::About;
    } else if (schemeId != 0 && schemeId == helpId.load()) {
        role = LocalSchemeRole::Help;
    }
    return LocalRequest::make(url, schemeId, schemeLength, role, &params->request);
}

int32_t LocalSchemeFactory::createFetcher(qvr::SchemeFactory*, qvr::NavRequest*, qvr::Fetcher** fetcher) {
    if (!fetcher) {
        return -1;
    }
    *fetcher = LocalPageFetcher::fetcher();
    return 0;
}

bool RegisterLocalSchemes() { return LocalSchemeFactory::registerSchemes(); }

}  // namespace qvrweb
