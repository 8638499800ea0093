// A 64 KB page fetched through the widget from the proxy simulator on
// loopback (the request encrypted, the reply compressed and encrypted, the
// session already made), side by side with the bare work of the same
// exchange: one TCP round trip on loopback carrying as many bytes each way,
// the DES block function over the reply's blocks, SHA-1 over the reply and
// zlib inflating the same compressed page. Reports both in ms per page and
// their ratio (goal: at most 2).

#define OPENSSL_SUPPRESS_DEPRECATED 1
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/des.h>
#include <openssl/sha.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/browser/EngineModule.h"
#include "engine/browser/page/Document.h"
#include "engine/browser/requests/Loader.h"
#include "engine/browser/widget/WidgetApi.h"
#include "engine/browser/widget/WidgetInstance.h"
#include "engine/browser/widget/WidgetLifecycle.h"
#include "engine/browser/widget/WidgetWindow.h"
#include "engine/transport/bxti.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "tests/engine/browser/PageBuilder.h"
#include "tools/proxy-sim/ProxySimulator.h"

namespace {

using namespace qvr;
using namespace qvr::test;
using Clock = std::chrono::steady_clock;

constexpr size_t kPageBytes = 64 * 1024;
// Two addresses with the same page, fetched in turn bypassing the cache, so
// that every fetch ends in a new page being shown.
const char* const kUrls[2] = {"http://bench.velmora.example/a", "http://bench.velmora.example/b"};

// The page record in the long form (its length does not fit 16 bits).
Bytes longForm(const Bytes& shortForm) {
    Bytes out{shortForm[0], shortForm[1], 0xFF, 0xFF};
    appendBig(out, static_cast<uint32_t>(shortForm.size() + 4), 4);
    out.insert(out.end(), shortForm.begin() + 4, shortForm.end());
    return out;
}

// A page of text runs in blocks, about 64 KB, with varied words so that it
// compresses as text does.
Bytes page64(const std::string& url) {
    std::vector<Node> children{textNode(128, "Bench page")};
    size_t bytes = 0;
    int top = 0;
    uint32_t seed = 7;
    const char* words[] = {"news", "weather", "the", "mobile", "page", "sport", "market", "of", "today", "and"};
    while (bytes < kPageBytes) {
        std::vector<Node> runs;
        for (int line = 0; line < 40; ++line) {
            std::string text;
            while (text.size() < 24) {
                seed = seed * 1103515245 + 12345;
                text += std::string(text.empty() ? "" : " ") + words[(seed >> 16) % std::size(words)];
            }
            runs.push_back(run(2, line * 14, 238, line * 14 + 13, text, 16));
        }
        children.push_back(block(0, top, 239, top + 40 * 14, std::move(runs)));
        bytes += build(children.back()).size();
        top += 40 * 14;
    }
    return longForm(build(page(url, 240, top, std::move(children))));
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "page fetch benchmark: %s\n", what);
    std::abort();
}

LRESULT hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return plat::ui::defWindowProc(window, message, wParam, lParam);
}

int32_t eventProc(int32_t event, const WidgetEventData*, uint32_t* answer) {
    if (event == kEventConnectionNeeded && answer)
        *answer = 1;  // the connection is up
    return 0;
}

// Replies compressed and always encrypted.
proxysim::ProxyOptions proxyOptions() {
    proxysim::ProxyOptions options;
    options.compress = true;
    options.encryptAlways = true;
    return options;
}

// A device root, the proxy simulator and a widget in a host window pointed at it.
class WidgetFetch {
public:
    WidgetFetch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            fail("no temporary device root");
        path_ = pattern;
        plat::DeviceRoot::use(path_);
        proxy_.addUser("guest", "mobra");
        for (const char* url : kUrls) {
            pages_.push_back(page64(url));
            proxy_.addPage(url, pages_.back());
        }
        if (!proxy_.start())
            fail("the proxy simulator did not start");
        plat::ui::WNDCLASS existing;
        if (!plat::ui::getClassInfo(kWidgetWindowClass, &existing) && !WidgetWindow::registerClasses(engineInstance()))
            fail("the widget's window classes were not registered");
        plat::ui::WNDCLASS hostClass;
        hostClass.lpfnWndProc = hostProc;
        hostClass.lpszClassName = u"BenchWidgetHost";
        plat::ui::registerClass(hostClass);
        host_ = plat::ui::createWindow(0, u"BenchWidgetHost", u"Host", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                                       nullptr, nullptr);
        if (!host_)
            fail("no host window");
        if (TransportInit() != 0)
            fail("the transport did not start");
        ZorbWidCreateInfo info;
        info.parent = host_;
        info.deviceId = 0x1234;
        ZorbWidRect rect;
        rect.width = 240;
        rect.height = 300;
        if (WidgetLifecycle::build(&widget_, rect, eventProc, info) != 0)
            fail("the widget was not made");
        ZorbWidParameters parameters;
        parameters.tunnel = 1;
        parameters.alwaysEncrypt = 1;
        parameters.plainPassword = 1;
        parameters.firstPort = proxy_.port();
        parameters.secondPort = proxy_.port();
        parameters.timeout = 10;
        std::snprintf(parameters.firstHost, sizeof parameters.firstHost, "127.0.0.1");
        std::snprintf(parameters.secondHost, sizeof parameters.secondHost, "127.0.0.1");
        std::snprintf(parameters.userName, sizeof parameters.userName, "guest");
        std::snprintf(parameters.password, sizeof parameters.password, "mobra");
        if (zorbWidSetParameters(widget_, &parameters) != 0)
            fail("the widget's parameters were refused");
        pump();
    }
    ~WidgetFetch() {
        pump();
        zorbWidDestroy(&widget_);
        plat::ui::destroyAllWindowsOfThread();
        plat::ui::runUntilIdle();
        TransportShutdown();
        proxy_.stop();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

    // Fetches the next of the two pages and waits until the widget shows it,
    // at most `bound`; false when it was not shown by then.
    bool fetch(std::chrono::milliseconds bound = std::chrono::seconds(20)) {
        const char* url = kUrls[next_];
        next_ ^= 1;
        if (zorbWidGetURL(widget_, url, kGetUrlReload | kGetUrlNoHistory) != 0)
            return false;
        // The reply arrives on the transport's thread; the window shows it
        // when it handles the loader's message. The thread sleeps until a
        // message comes, as a program's loop does; a timer ends the wait at
        // the bound.
        const auto deadline = Clock::now() + bound;
        plat::ui::setTimer(host_, kBoundTimer, static_cast<UINT>(bound.count()), nullptr);
        bool shown = false;
        while (true) {
            pump();
            if (const char* current = currentUrl(); current && std::string(current) == url) {
                shown = true;
                break;
            }
            if (Clock::now() >= deadline)
                break;
            plat::ui::waitMessage();
        }
        plat::ui::killTimer(host_, kBoundTimer);
        return shown;
    }
    const Bytes& page() const { return pages_[0]; }
    std::vector<proxysim::SeenRequest> requests() const { return proxy_.requests(); }

private:
    static void pump() {
        while (plat::ui::runUntilIdle() > 0) {
        }
    }
    static constexpr UINT_PTR kBoundTimer = 1;

    const char* currentUrl() {
        std::lock_guard guard(widget_->loader.lock);
        return DocumentUrl(LoaderCurrentDocument(&widget_->loader));
    }

    std::filesystem::path path_;
    std::vector<Bytes> pages_;
    proxysim::ProxySimulator proxy_{proxyOptions()};
    HWND host_ = nullptr;
    WidgetInstance* widget_ = nullptr;
    int next_ = 0;
};

// A loopback server that answers each request of a given size with the given reply.
class EchoServer {
public:
    EchoServer(size_t requestBytes, std::vector<uint8_t> reply) : request_(requestBytes), reply_(std::move(reply)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
            fail("no loopback listener");
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~EchoServer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }

    // One exchange: connect, send the request, read the whole reply, close.
    bool roundTrip(std::vector<uint8_t>& reply) const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port_);
        bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                  ::send(fd, request_.data(), request_.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request_.size());
        reply.resize(reply_.size());
        size_t got = 0;
        while (ok && got < reply.size()) {
            const ssize_t n = ::recv(fd, reply.data() + got, reply.size() - got, 0);
            ok = n > 0;
            got += ok ? static_cast<size_t>(n) : 0;
        }
        ::close(fd);
        return ok;
    }

private:
    void serve() {
        std::vector<uint8_t> buffer(request_.size());
        while (true) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            size_t got = 0;
            while (got < buffer.size()) {
                const ssize_t n = ::recv(fd, buffer.data() + got, buffer.size() - got, 0);
                if (n <= 0)
                    break;
                got += static_cast<size_t>(n);
            }
            ::send(fd, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            ::close(fd);
        }
    }

    int listener_ = -1;
    uint16_t port_ = 0;
    std::vector<uint8_t> request_;
    std::vector<uint8_t> reply_;
    std::thread thread_;
};

// The client's bare work on a reply: the DES block function over its blocks,
// SHA-1 over it, and inflating the compressed page.
class BareReplyWork {
public:
    explicit BareReplyWork(const Bytes& page) : plain_(page.size()) {
        uLongf packedLength = compressBound(page.size());
        packed_.resize(packedLength);
        if (compress2(packed_.data(), &packedLength, page.data(), page.size(), Z_DEFAULT_COMPRESSION) != Z_OK)
            fail("the page did not compress");
        packed_.resize(packedLength);
        DES_cblock key = {1, 2, 3, 4, 5, 6, 7, 8};
        DES_set_key_unchecked(&key, &schedule_);
    }
    size_t packedBytes() const { return packed_.size(); }
    const Bytes& packed() const { return packed_; }

    void run(const std::vector<uint8_t>& reply) {
        DES_cblock block = {};
        for (size_t i = 0; i + 8 <= reply.size(); i += 8) {
            std::memcpy(block, reply.data() + i, 8);
            DES_ecb_encrypt(&block, &block, &schedule_, DES_ENCRYPT);
        }
        uint8_t digest[SHA_DIGEST_LENGTH];
        SHA1(reply.data(), reply.size(), digest);
        uLongf length = plain_.size();
        uncompress(plain_.data(), &length, packed_.data(), packed_.size());
        benchmark::DoNotOptimize(block);
        benchmark::DoNotOptimize(digest);
        benchmark::DoNotOptimize(plain_.data());
    }

private:
    Bytes packed_;
    Bytes plain_;
    DES_key_schedule schedule_;
};

// A fetch whose page is not shown within kStallBound counts as stalled: it is
// left out of the time and asked again (the proxy has seen the request by
// then, and no error event came).
constexpr auto kStallBound = std::chrono::seconds(2);
constexpr int kMaxStalls = 20;

// Fetches the next page, asking again after a stall; adds the time of the
// fetch that showed it. False after too many stalls.
bool fetchTimed(WidgetFetch& widget, int* stalls, Clock::duration* time) {
    while (true) {
        const auto start = Clock::now();
        if (widget.fetch(kStallBound)) {
            *time += Clock::now() - start;
            return true;
        }
        if (++*stalls > kMaxStalls)
            return false;
    }
}

void BM_WidgetFetch64KVsBareExchange(benchmark::State& state) {
    WidgetFetch widget;
    // The session key is made by the first exchange; both pages fetched once.
    int stalls = 0;
    Clock::duration widgetTime{};
    if (!fetchTimed(widget, &stalls, &widgetTime) || !fetchTimed(widget, &stalls, &widgetTime)) {
        state.SkipWithError("the page was not shown");
        return;
    }
    widgetTime = {};
    int64_t rounds = 0;
    for (auto _ : state) {
        if (!fetchTimed(widget, &stalls, &widgetTime)) {
            state.SkipWithError("the page was not shown again and again");
            return;
        }
        ++rounds;
    }
    const double widgetSeconds = std::chrono::duration<double>(widgetTime).count() / rounds;

    // The bare exchange carries the sizes the widget's last one did: its
    // request, and the compressed page as the reply.
    BareReplyWork work(widget.page());
    size_t requestBytes = 0;
    for (const auto& request : widget.requests())
        requestBytes = request.httpHead.size() + request.packet.payload.size();
    EchoServer server(std::max<size_t>(requestBytes, 1), work.packed());
    std::vector<uint8_t> reply;
    const auto bareStart = Clock::now();
    for (int64_t i = 0; i < rounds; ++i) {
        if (!server.roundTrip(reply)) {
            state.SkipWithError("the bare round trip failed");
            return;
        }
        work.run(reply);
    }
    const double bareSeconds = std::chrono::duration<double>(Clock::now() - bareStart).count() / rounds;
    state.counters["widget_ms"] = widgetSeconds * 1e3;
    state.counters["bare_ms"] = bareSeconds * 1e3;
    state.counters["ratio"] = widgetSeconds / bareSeconds;
    state.counters["reply_bytes"] = static_cast<double>(work.packedBytes());
    state.counters["stalls"] = stalls;
}
BENCHMARK(BM_WidgetFetch64KVsBareExchange)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
