// URLs of links and typed addresses go through the scheme registry to the
// engine's factory. Any text (up to a NUL) must resolve to a factory, the
// scheme found must lie inside the text, and the request made for it must
// hand out its texts and compare equal to a request for the same URL.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/schemes/EngineSchemeFactory.h"
#include "engine/browser/schemes/NavigationDispatch.h"
#include "engine/browser/schemes/SchemeRegistry.h"

namespace {

using namespace qvr;

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

const SchemeRegistry& engineSchemes() {
    static SchemeRegistry* registry = [] {
        auto* r = new SchemeRegistry;
        EngineSchemeFactory::registerSchemes(*r);
        return r;
    }();
    return *registry;
}

void useText(int32_t (*slot)(NavRequest*, char**, int32_t*), NavRequest* request) {
    if (!slot)
        return;
    char* text = nullptr;
    int32_t length = 0;
    if (slot(request, &text, &length) == 0 && text) {
        check(length >= 0 && static_cast<size_t>(length) <= strlen(text) + 1);
        memFree(text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    const UrlScheme scheme = scanUrlScheme(url);
    check(scheme.length >= 0 && static_cast<size_t>(scheme.length) <= url.size());

    SchemeRegistry::Match match;
    check(engineSchemes().find(url.c_str(), &match));
    check(match.factory == EngineSchemeFactory::factory());
    check(match.schemeId == 0 || match.schemeLength == scheme.length);

    const NavigationDispatch dispatch(engineSchemes());
    NavRequest* first = nullptr;
    NavRequest* second = nullptr;
    if (dispatch.requestForUrl(url.c_str(), &first) != 0) {
        check(first == nullptr);
        return 0;
    }
    check(dispatch.requestForUrl(url.c_str(), &second) == 0 && second);
    check(first->table->compare(first, second) == kSameDocument);
    useText(first->table->getUrl, first);
    useText(first->table->getExtra, first);
    useText(first->table->getHint, first);
    check(first->table->release(first) == 0);
    check(second->table->release(second) == 0);
    return 0;
}
