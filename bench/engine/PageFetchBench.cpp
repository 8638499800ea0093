// A 64 KB page fetched through the widget from the proxy simulator on
// loopback (the request encrypted, the reply compressed and encrypted, the
// session already made), side by side with the bare work of the same
// exchange at both ends: one TCP round trip on loopback carrying as many
// bytes each way; the server sealing the deflated page afresh for each reply
// (DES-X cipher feedback, HMAC-SHA1) and putting the packet CRC over it; the
// client checking CRC and tag, decrypting and inflating the same bytes.
// Reports both in ms per page and their ratio (goal: at most 2); the widget's
// time runs until its document is made, and separately until the page is
// painted.

#define OPENSSL_SUPPRESS_DEPRECATED 1
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/crypto.h>
#include <openssl/des.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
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
#include "tools/proxy-sim/ProxyWire.h"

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

    // When a fetch's page was ready and when it was shown.
    struct Times {
        Clock::time_point ready;  // the document is made (the exchange's work is done)
        Clock::time_point shown;  // the page is laid out and painted
    };

    // Fetches the next of the two pages and waits until the widget shows it,
    // at most `bound`; false when it was not shown by then.
    bool fetch(std::chrono::milliseconds bound, Times* times) {
        const char* url = kUrls[next_];
        next_ ^= 1;
        if (zorbWidGetURL(widget_, url, kGetUrlReload | kGetUrlNoHistory) != 0)
            return false;
        // The reply arrives on the transport's thread, which makes the
        // document and posts the loader's message; the window lays the page
        // out and paints it when it handles that message. The thread sleeps
        // until a message comes, as a program's loop does, and looks at the
        // document before handling it; a timer ends the wait at the bound.
        const auto deadline = Clock::now() + bound;
        plat::ui::setTimer(host_, kBoundTimer, static_cast<UINT>(bound.count()), nullptr);
        bool shown = false;
        bool ready = false;
        while (true) {
            if (!ready && isCurrent(url)) {
                ready = true;
                times->ready = Clock::now();
            }
            pump();
            if (ready) {
                times->shown = Clock::now();
                shown = true;
                break;
            }
            if (isCurrent(url))
                continue;  // made while the loop ran: it counts from here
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

    bool isCurrent(const char* url) {
        std::lock_guard guard(widget_->loader.lock);
        const char* current = DocumentUrl(LoaderCurrentDocument(&widget_->loader));
        return current && std::strcmp(current, url) == 0;
    }

    std::filesystem::path path_;
    std::vector<Bytes> pages_;
    proxysim::ProxySimulator proxy_{proxyOptions()};
    HWND host_ = nullptr;
    WidgetInstance* widget_ = nullptr;
    int next_ = 0;
};

// The bare work of the exchange at both ends, with OpenSSL and zlib alone:
// the reply's payload is the page deflated as the proxy deflates it; the
// server seals it (keys derived with SHA-1, DES-X in 64-bit cipher feedback,
// HMAC-SHA1 tag) and puts the packet CRC over it; the client checks the CRC
// and the tag, decrypts and inflates. One CRC-16 look-up per byte, as any
// implementation of that checksum does.
class BareCodec {
public:
    static constexpr size_t kTag = 10;
    static constexpr size_t kRandom = 12;
    static constexpr size_t kDigest = 4;  // the user hash, the block's digest field

    explicit BareCodec(Bytes packed) : packed_(std::move(packed)) {
        for (int value = 0; value < 256; ++value) {
            uint16_t crc = static_cast<uint16_t>(value << 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
            crcTable_[value] = crc;
        }
        announced_ =
            (uint32_t{packed_[0]} << 24) | (uint32_t{packed_[1]} << 16) | (uint32_t{packed_[2]} << 8) | packed_[3];
        plain_.resize(announced_);
    }
    // The sealed block's size for the packed page.
    size_t blockBytes() const { return 8 + kDigest + kRandom + 8 + cipherBytes() + kTag; }
    // The packet: 24-byte header, 8-byte extension area, the block.
    size_t packetBytes() const { return 24 + 8 + blockBytes(); }

    // The server's work: the packet with the sealed payload and its CRC.
    void serverPacket(Bytes& packet) const {
        packet.assign(packetBytes(), 0);
        uint8_t* block = packet.data() + 32;
        block[3] = kDigest;
        block[7] = kRandom;
        uint8_t* random = block + 8 + kDigest;
        RAND_bytes(random, kRandom + 8);  // the random field and the IV
        Keys keys;
        derive(block + 8, random, &keys);
        uint8_t* cipher = random + kRandom + 8;
        const size_t length = packed_.size();
        const size_t pad = cipherBytes() - 4 - length;
        cipher[0] = static_cast<uint8_t>(length >> 24);
        cipher[1] = static_cast<uint8_t>(length >> 16);
        cipher[2] = static_cast<uint8_t>(length >> 8);
        cipher[3] = static_cast<uint8_t>(length);
        std::memcpy(cipher + 4, packed_.data(), length);
        std::memset(cipher + 4 + length, static_cast<int>(pad), pad);
        const uint8_t* feedback = cipher - 8;
        for (size_t at = 0; at < cipherBytes(); at += 8) {
            uint8_t stream[8];
            desx(keys, feedback, stream);
            for (int i = 0; i < 8; ++i)
                cipher[at + i] ^= stream[i];
            feedback = cipher + at;
        }
        tag(keys, block, blockBytes() - kTag, block + blockBytes() - kTag);
        const uint16_t crc = crc16(packet.data(), packet.size());
        packet[6] = static_cast<uint8_t>(crc >> 8);
        packet[7] = static_cast<uint8_t>(crc);
    }

    // The client's work: CRC, tag, decryption and inflating; false when any fails.
    bool clientOpen(uint8_t* packet, size_t size) {
        const uint16_t crc = static_cast<uint16_t>((packet[6] << 8) | packet[7]);
        packet[6] = packet[7] = 0;
        if (size != packetBytes() || crc16(packet, size) != crc)
            return false;
        uint8_t* block = packet + 32;
        Keys keys;
        derive(block + 8, block + 8 + kDigest, &keys);
        uint8_t expected[kTag];
        tag(keys, block, blockBytes() - kTag, expected);
        if (CRYPTO_memcmp(expected, block + blockBytes() - kTag, kTag) != 0)
            return false;
        uint8_t* cipher = block + 8 + kDigest + kRandom + 8;
        uint8_t feedback[8];
        std::memcpy(feedback, cipher - 8, 8);
        for (size_t at = 0; at < cipherBytes(); at += 8) {
            uint8_t stream[8];
            desx(keys, feedback, stream);
            std::memcpy(feedback, cipher + at, 8);
            for (int i = 0; i < 8; ++i)
                cipher[at + i] ^= stream[i];
        }
        z_stream z{};
        if (inflateInit2(&z, 10) != Z_OK)
            return false;
        z.next_in = cipher + 8;
        z.avail_in = static_cast<uInt>(packed_.size() - 4);
        z.next_out = plain_.data();
        z.avail_out = static_cast<uInt>(plain_.size());
        const int rc = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        benchmark::DoNotOptimize(plain_.data());
        return rc == Z_STREAM_END && z.total_out == announced_;
    }

private:
    struct Keys {
        DES_key_schedule schedule;
        uint8_t pre[8];
        uint8_t post[8];
        uint8_t tagKey[16];
    };
    size_t cipherBytes() const { return (4 + packed_.size() + 8) / 8 * 8; }

    void derive(const uint8_t* digest, const uint8_t* random, Keys* keys) const {
        uint8_t s[40];
        SHA_CTX ctx;
        SHA1_Init(&ctx);
        SHA1_Update(&ctx, digest, kDigest);
        SHA1_Update(&ctx, sessionKey_, sizeof sessionKey_);
        SHA1_Update(&ctx, random, kRandom);
        SHA1_Final(s, &ctx);
        SHA1_Init(&ctx);
        SHA1_Update(&ctx, s, 20);
        SHA1_Update(&ctx, digest, kDigest);
        SHA1_Update(&ctx, sessionKey_, sizeof sessionKey_);
        SHA1_Update(&ctx, random, kRandom);
        SHA1_Final(s + 20, &ctx);
        SHA1(s, 5, s);
        SHA1(s, 5, s + 20);
        DES_cblock key;
        std::memcpy(key, s, 8);
        DES_set_key_unchecked(&key, &keys->schedule);
        std::memcpy(keys->pre, s + 8, 8);
        std::memcpy(keys->post, s + 16, 8);
        keys->tagKey[0] = 0x53;
        std::memcpy(keys->tagKey + 1, s + 32, 8);
        std::memset(keys->tagKey + 9, 0, 7);
    }
    static void desx(const Keys& keys, const uint8_t* in, uint8_t* out) {
        DES_cblock x;
        DES_cblock y;
        for (int i = 0; i < 8; ++i)
            x[i] = in[i] ^ keys.pre[i];
        DES_ecb_encrypt(&x, &y, const_cast<DES_key_schedule*>(&keys.schedule), DES_ENCRYPT);
        for (int i = 0; i < 8; ++i)
            out[i] = y[i] ^ keys.post[i];
    }
    static void tag(const Keys& keys, const uint8_t* data, size_t length, uint8_t* out) {
        uint8_t full[EVP_MAX_MD_SIZE];
        unsigned int fullLength = 0;
        HMAC(EVP_sha1(), keys.tagKey, sizeof keys.tagKey, data, length, full, &fullLength);
        std::memcpy(out, full, kTag);
    }
    uint16_t crc16(const uint8_t* data, size_t length) const {
        uint16_t crc = 0;
        for (size_t i = 0; i < length; ++i)
            crc = static_cast<uint16_t>((crc << 8) ^ crcTable_[((crc >> 8) ^ data[i]) & 0xFF]);
        return crc;
    }

    Bytes packed_;
    Bytes plain_;
    uint32_t announced_ = 0;
    uint16_t crcTable_[256];
    const uint8_t sessionKey_[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
};

// A loopback server that reads each request of a given size and answers it
// with an HTTP head and a packet the codec seals afresh; the client side of
// one exchange connects, sends, reads the whole reply and opens it.
class BareExchange {
public:
    BareExchange(size_t requestBytes, size_t replyHeadBytes, BareCodec& server, BareCodec& client)
        : request_(requestBytes, 'r'), server_(server), client_(client) {
        head_ = std::string(replyHeadBytes, 'h');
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
    ~BareExchange() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    size_t replyBytes() const { return head_.size() + server_.packetBytes(); }

    // One exchange: connect, send the request, read the whole reply, close,
    // open the packet.
    bool run() {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port_);
        bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                  ::send(fd, request_.data(), request_.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request_.size());
        reply_.resize(replyBytes());
        size_t got = 0;
        while (ok && got < reply_.size()) {
            const ssize_t n = ::recv(fd, reply_.data() + got, reply_.size() - got, 0);
            ok = n > 0;
            got += ok ? static_cast<size_t>(n) : 0;
        }
        ::close(fd);
        if (!ok)
            return false;
        return client_.clientOpen(reply_.data() + head_.size(), reply_.size() - head_.size());
    }

private:
    void serve() {
        std::vector<uint8_t> buffer(request_.size());
        Bytes packet;
        Bytes wire;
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
            server_.serverPacket(packet);
            wire.assign(head_.begin(), head_.end());
            wire.insert(wire.end(), packet.begin(), packet.end());
            ::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL);
            ::close(fd);
        }
    }

    int listener_ = -1;
    uint16_t port_ = 0;
    std::string request_;
    std::string head_;
    BareCodec& server_;
    BareCodec& client_;
    Bytes reply_;
    std::thread thread_;
};

// A fetch whose page is not shown within kStallBound counts as stalled: it is
// left out of the time and asked again (the proxy has seen the request by
// then, and no error event came).
constexpr auto kStallBound = std::chrono::seconds(2);
constexpr int kMaxStalls = 20;

// The widget's time per page: to the document made, and to the page painted.
struct WidgetTime {
    Clock::duration exchange{};
    Clock::duration shown{};
};

// Fetches the next page, asking again after a stall; adds the times of the
// fetch that showed it. False after too many stalls.
bool fetchTimed(WidgetFetch& widget, int* stalls, WidgetTime* time) {
    while (true) {
        WidgetFetch::Times times;
        const auto start = Clock::now();
        if (widget.fetch(kStallBound, &times)) {
            time->exchange += times.ready - start;
            time->shown += times.shown - start;
            return true;
        }
        if (++*stalls > kMaxStalls)
            return false;
    }
}

// The ratio compares the exchange: the widget's time from asking for the page
// until its document is made (request built and sent, the proxy's work, the
// reply received, checked, decrypted and inflated, the records handed to the
// loader) against the bare exchange. widget_shown_ms adds the layout and
// painting of the page, which the bare side does not do.
void BM_WidgetFetch64KVsBareExchange(benchmark::State& state) {
    WidgetFetch widget;
    // The session key is made by the first exchange; both pages fetched once.
    int stalls = 0;
    WidgetTime widgetTime;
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
    const double exchangeSeconds = std::chrono::duration<double>(widgetTime.exchange).count() / rounds;
    const double shownSeconds = std::chrono::duration<double>(widgetTime.shown).count() / rounds;

    // The bare exchange carries as many bytes each way as the widget's last
    // one did: its request, and the page deflated as the proxy deflates it,
    // sealed, in a packet of the same size under an HTTP head of the same size.
    const Bytes packed = proxysim::deflateWindow10(proxysim::encodeSegment(66, 1, 0, widget.page()));
    BareCodec server(packed);
    BareCodec client(packed);
    const auto requests = widget.requests();
    if (requests.empty()) {
        state.SkipWithError("the proxy saw no request");
        return;
    }
    const proxysim::SeenRequest& last = requests.back();
    const size_t requestBytes = last.httpHead.size() + 24 + last.packet.extension.size() + last.packet.payload.size();
    const size_t replyHeadBytes = proxysim::httpReplyHead(200, server.packetBytes()).size();
    BareExchange bare(requestBytes, replyHeadBytes, server, client);
    // Warm, as the widget was.
    if (!bare.run() || !bare.run()) {
        state.SkipWithError("the bare exchange failed");
        return;
    }
    const auto bareStart = Clock::now();
    for (int64_t i = 0; i < rounds; ++i) {
        if (!bare.run()) {
            state.SkipWithError("the bare exchange failed");
            return;
        }
    }
    const double bareSeconds = std::chrono::duration<double>(Clock::now() - bareStart).count() / rounds;
    state.counters["widget_ms"] = exchangeSeconds * 1e3;
    state.counters["widget_shown_ms"] = shownSeconds * 1e3;
    state.counters["bare_ms"] = bareSeconds * 1e3;
    state.counters["ratio"] = exchangeSeconds / bareSeconds;
    state.counters["shown_ratio"] = shownSeconds / bareSeconds;
    state.counters["reply_bytes"] = static_cast<double>(bare.replyBytes());
    state.counters["request_bytes"] = static_cast<double>(requestBytes);
    state.counters["stalls"] = stalls;
}
BENCHMARK(BM_WidgetFetch64KVsBareExchange)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
