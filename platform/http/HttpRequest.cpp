#include "platform/http/HttpRequest.h"

#include <curl/curl.h>

#include <mutex>
#include <string>

#include "platform/Error.h"
#include "platform/text/WideText.h"

namespace plat {

namespace {

size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

DWORD HttpRequest::get(std::u16string_view agent, std::u16string_view host, uint16_t port, std::u16string_view path,
                       uint32_t timeoutMs, long* httpStatus)
{
    globalInit();
    std::string hostText = wideToUtf8(host);
    if (hostText.empty() || hostText.find_first_of("/@ \r\n\t") != std::string::npos)
        return kErrInvalidParameter;
    std::string pathText = wideToUtf8(path);
    if (!pathText.empty() && pathText.front() == '/')
        pathText.erase(0, 1);
    std::string url = "http://" + hostText + ":" + std::to_string(port) + "/" + pathText;
    CURL* curl = curl_easy_init();
    if (!curl)
        return kErrNotEnoughMemory;
    std::string agentText = wideToUtf8(agent);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agentText.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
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
