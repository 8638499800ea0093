// Built-in page addresses come from any page (a link, a redirect, a typed
// address). The input is an address: a request is made of it, and its host,
// query and fragment must lie inside its own copy, in order; the query is
// read as the PREFS page reads it, whose values must lie inside the query and
// leave every settings field terminated, and as the OFFLINE page reads it,
// whose id must be one the query spells out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "browser/LocalRequest.h"
#include "browser/OfflinePage.h"
#include "browser/PrefsQuery.h"
#include "browser/QVRSettings.h"
#include "engine/browser/schemes/SchemeRegistry.h"

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

bool within(std::string_view part, std::string_view whole) {
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

template <size_t N>
bool terminated(const char16_t (&field)[N]) {
    for (char16_t c : field) {
        if (c == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    const qvr::UrlScheme scheme = qvr::scanUrlScheme(url.c_str());
    for (qvrweb::LocalSchemeRole role : {qvrweb::LocalSchemeRole::ByHost, qvrweb::LocalSchemeRole::Help}) {
        qvr::NavRequest* request = nullptr;
        if (qvrweb::LocalRequest::make(url.c_str(), 9, scheme.length, role, &request) != 0) {
            check(request == nullptr);
            continue;
        }
        const qvrweb::LocalRequest* local = qvrweb::LocalRequest::from(request);
        check(local != nullptr);
        const std::string_view whole = local->url();
        check(whole == std::string_view(url.c_str()));
        check(within(local->host(), whole));
        if (local->hasQuery()) {
            check(within(local->query(), whole));
            check(local->query().data() >= local->host().data() + local->host().size());
            const qvrweb::PrefsQuery prefs = qvrweb::PrefsQuery::parse(local->query());
            for (const auto& value : {prefs.userName, prefs.password, prefs.proxyHost}) {
                check(!value || within(*value, local->query()));
            }
            const qvrweb::OfflinePageQuery offline = qvrweb::ParseOfflinePageQuery(local->query());
            check(offline.id == 0 || local->query().find(std::to_string(offline.id)) != std::string_view::npos);
            qvrweb::QVRSettings settings;
            check(prefs.applyTo(settings) == !prefs.empty());
            check(terminated(settings.engineUserName) && terminated(settings.password) &&
                  terminated(settings.proxyHost));
        }
        if (local->hasFragment()) {
            check(within(local->fragment(), whole));
        }
        if (role == qvrweb::LocalSchemeRole::ByHost) {
            check(local->kind() == qvrweb::LocalRequest::kindForHost(local->host()));
        } else {
            check(local->kind() == qvrweb::BuiltInPageKind::Help);
        }
        check(request->table->release(request) == 0);
    }
    return 0;
}
