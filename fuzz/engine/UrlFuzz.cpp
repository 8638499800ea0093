// URLs come from pages, users and the proxy. The first byte picks the scheme id
// the resolver would hand over, the rest (up to a NUL) is the URL. Splitting
// must stay inside the text, the server form and the hint must carry no blank,
// control or 8-bit byte before the tail, and the display form must split again
// into the same parts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/requests/NavRequest.h"
#include "engine/browser/requests/UrlParts.h"
#include "engine/browser/requests/UrlRecord.h"

namespace {

using namespace qvr;

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

void checkInside(const UrlPart& part, std::string_view text) {
    if (part.present())
        check(part.text >= text.data() && part.text + part.length <= text.data() + text.size());
}

void checkPrintable(std::string_view text) {
    for (char c : text)
        check(c > ' ' && c <= '~');
}

struct Fresh {
    std::string text;
    int32_t length = 0;
    bool present = false;
};

Fresh take(NavRequest* r, int32_t (*NavRequestTable::*slot)(NavRequest*, char**, int32_t*)) {
    char* text = nullptr;
    Fresh fresh;
    (r->table->*slot)(r, &text, &fresh.length);
    if (text) {
        fresh.present = true;
        fresh.text = text;
        memFree(text);
    }
    return fresh;
}

bool sameParts(const UrlParts& a, const UrlParts& b) {
    auto same = [](const UrlPart& x, const UrlPart& y) { return x.present() == y.present() && x.view() == y.view(); };
    // A missing host comes back empty: "http://" names no host either way.
    return a.schemeId == b.schemeId && same(a.user, b.user) && same(a.password, b.password) &&
           a.host.view() == b.host.view() && same(a.port, b.port) && same(a.path, b.path) && same(a.query, b.query) &&
           same(a.fragment, b.fragment);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static const int32_t kIds[] = {0, 1, 2, 3, 6, 4, 5, -1};
    const int32_t schemeId = kIds[data[0] % 8];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const std::string url(text, strnlen(text, size - 1));

    const UrlParts direct = parseUrl(url, schemeId);
    for (const UrlPart* p : {&direct.scheme, &direct.user, &direct.password, &direct.host, &direct.port, &direct.path,
                             &direct.query, &direct.fragment, &direct.tail})
        checkInside(*p, url);

    NavRequest* request = nullptr;
    const int32_t result = UrlRecord::parse(url.c_str(), schemeId, &request);
    if (result != 0) {
        check(request == nullptr);
        return 0;
    }
    const UrlParts& parts = *UrlRecord::partsOf(request);

    const Fresh display = take(request, &NavRequestTable::getUrl);
    const Fresh server = take(request, &NavRequestTable::getExtra);
    const Fresh hint = take(request, &NavRequestTable::getHint);
    check(display.present && display.length == static_cast<int32_t>(display.text.size() + 1));
    check(server.present && server.length == static_cast<int32_t>(server.text.size() + 1));
    // The tail travels as it is; everything before it is encoded.
    std::string_view encoded(server.text);
    if (parts.tail.present()) {
        check(encoded.size() >= parts.tail.length &&
              encoded.substr(encoded.size() - parts.tail.length) == parts.tail.view());
        encoded.remove_suffix(parts.tail.length);
    }
    checkPrintable(encoded);
    if (hint.present)
        checkPrintable(hint.text);
    check(hint.present == parts.host.present());

    const char* fragment = nullptr;
    int32_t fragmentLength = 0;
    request->table->getFragment(request, &fragment, &fragmentLength);
    check(fragment == parts.fragment.text && fragmentLength == static_cast<int32_t>(parts.fragment.length));

    // The display form splits again into the same document.
    if (parts.schemeId != kSchemeMailto) {
        NavRequest* again = nullptr;
        check(UrlRecord::parse(display.text.c_str(), parts.schemeId, &again) == 0);
        check(sameParts(parts, *UrlRecord::partsOf(again)));
        // Only the tail, which the display form leaves out, can tell them apart.
        const int32_t expected = parts.tail.present() ? kDifferentDocument : kSameDocument;
        check(request->table->compare(request, again) == expected);
        again->table->release(again);
    }
    check(request->table->compare(request, request) == kSameDocument);
    request->table->release(request);
    return 0;
}
