/*
 * Sends one blocking HTTP GET through a libcurl that is loaded at run time, and reduces the
 * outcome to an error code. get() obtains the function table from curl(), builds the URL from its
 * UTF-8 parts, sets up a handle of its own, performs the request and frees the handle. The table
 * is the only state requests share.
 */
#include "platform/http/HttpRequest.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <mutex>
#include <string>

#include "platform/Error.h"
#include "platform/text/WideText.h"

namespace plat {

namespace {

// Claiming the whole block as handled keeps the transfer going; a smaller count would make libcurl
// abort it with a write error.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// libcurl, loaded on the first request: a program that never fetches does
// not load it (nor the TLS, Kerberos and LDAP libraries it pulls in).
struct Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) init = nullptr;
    decltype(&curl_easy_setopt) setopt = nullptr;
    decltype(&curl_easy_perform) perform = nullptr;
    decltype(&curl_easy_getinfo) getinfo = nullptr;
    decltype(&curl_easy_cleanup) cleanup = nullptr;

    bool loaded() const { return cleanup != nullptr; }
};

template <class Function>
bool resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// The library, or nullptr when it cannot be loaded (kept for the process).
const Curl* curl() {
    // The loader runs once, even when threads race, and a failure is kept too: later requests get
    // nullptr without another attempt to load.
    static Curl* loaded = []() -> Curl* {
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        auto* c = new Curl;
        if (!resolve(library, "curl_global_init", c->globalInit) || !resolve(library, "curl_easy_init", c->init) ||
            !resolve(library, "curl_easy_setopt", c->setopt) || !resolve(library, "curl_easy_perform", c->perform) ||
            !resolve(library, "curl_easy_getinfo", c->getinfo) || !resolve(library, "curl_easy_cleanup", c->cleanup)) {
            delete c;
            return nullptr;
        }
        // Runs inside the static's initialiser, so global set-up is over before a caller can make
        // a handle.
        c->globalInit(CURL_GLOBAL_DEFAULT);
        return c;
    }();
    return loaded;
}

}  // namespace

DWORD HttpRequest::get(std::u16string_view agent, std::u16string_view host, uint16_t port, std::u16string_view path,
                       uint32_t timeoutMs, long* httpStatus) {
    const Curl* lib = curl();
    if (!lib)
        return kErrModNotFound;
    std::string hostText = wideToUtf8(host);
    // These characters would end the host part early or change its meaning: "a/b" would become
    // host "a" with a path, and "a@b" host "b" with a user name.
    if (hostText.empty() || hostText.find_first_of("/@ \r\n\t") != std::string::npos)
        return kErrInvalidParameter;
    std::string pathText = wideToUtf8(path);
    // The URL below adds its own slash, so "/x" and "x" both end as "/x".
    if (!pathText.empty() && pathText.front() == '/')
        pathText.erase(0, 1);
    std::string url = "http://" + hostText + ":" + std::to_string(port) + "/" + pathText;
    CURL* handle = lib->init();
    if (!handle)
        return kErrNotEnoughMemory;
    std::string agentText = wideToUtf8(agent);
    lib->setopt(handle, CURLOPT_URL, url.c_str());
    lib->setopt(handle, CURLOPT_USERAGENT, agentText.c_str());
    // libcurl takes 0 here as no limit on the whole transfer.
    lib->setopt(handle, CURLOPT_TIMEOUT_MS, long(timeoutMs));
    lib->setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
    // Without this libcurl may use signals to time out name lookups, which upsets programs with
    // several threads.
    lib->setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // A redirect counts as the reply: a 302 gives kErrSuccess with status 302.
    lib->setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    lib->setopt(handle, CURLOPT_PROTOCOLS_STR, "http");
    lib->setopt(handle, CURLOPT_WRITEFUNCTION, discard);
    lib->setopt(handle, CURLOPT_TCP_KEEPALIVE, 1L);
    CURLcode rc = lib->perform(handle);
    long status = 0;
    // Has to be read before cleanup frees the handle; it stays 0 when no reply arrived.
    lib->getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    lib->cleanup(handle);
    if (httpStatus)
        *httpStatus = status;
    switch (rc) {
    case CURLE_OK: return kErrSuccess;
    case CURLE_COULDNT_RESOLVE_HOST: return kErrFileNotFound;
    case CURLE_OPERATION_TIMEDOUT: return kErrTimeout;
    default: return kErrAccessDenied;
    }
}

}  // namespace plat
