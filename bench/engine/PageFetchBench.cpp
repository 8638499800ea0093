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
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/browser/page/Document.h"
#include "engine/browser/page/Loader.h"
#include "engine/browser/widget/EngineModule.h"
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

// The bare work of the exchange at both ends, with OpenSSL and zlib alone.
// The request: the client seals a payload of the widget's request's size and
// frames it with the packet CRC; the server checks CRC and tag and decrypts
// it. The reply: the page deflated as the proxy deflates it, which the server
// seals afresh (keys derived with SHA-1, DES-X in 64-bit cipher feedback,
// HMAC-SHA1 tag) and frames with the CRC; the client checks CRC and tag,
// decrypts and inflates. The CRC-16 takes one table look-up per byte, as any
// implementation of that checksum does.
class BareCodec {
public:
    static constexpr size_t kTag = 10;
    static constexpr size_t kRandom = 12;
    static constexpr size_t kDigest = 4;  // the user hash, the block's digest field
    static constexpr size_t kBlockOverhead = 8 + kDigest + kRandom + 8 + kTag;
    static constexpr uint8_t kFromClient = 0x43;
    static constexpr uint8_t kFromProxy = 0x53;

    // The packed page, and the request's sizes: its packet's header and
    // extension area, and its sealed payload.
    BareCodec(Bytes packed, size_t requestHeadBytes, size_t requestPayloadBytes)
        : packed_(std::move(packed)),
          requestHead_(requestHeadBytes),
          requestPlain_(requestPayloadBytes - kBlockOverhead - 5, 'u') {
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
    // The reply's packet: 24-byte header, 8-byte extension area, the block.
    size_t packetBytes() const { return 32 + blockBytes(packed_.size()); }
    size_t requestBytes() const { return requestHead_ + blockBytes(requestPlain_.size()); }

    // The client's request packet, sealed and framed.
    void clientRequest(Bytes& packet) const {
        packet.assign(requestBytes(), 0);
        seal(requestPlain_.data(), requestPlain_.size(), kFromClient, packet.data() + requestHead_);
        frame(packet.data(), packet.size());
    }
    // The server's reading of the request; false when it does not check out.
    bool serverOpen(uint8_t* packet, size_t size) const {
        return size == requestBytes() && framed(packet, size) &&
               open(packet + requestHead_, size - requestHead_, kFromClient);
    }
    // The server's reply packet, sealed and framed.
    void serverPacket(Bytes& packet) const {
        packet.assign(packetBytes(), 0);
        seal(packed_.data(), packed_.size(), kFromProxy, packet.data() + 32);
        frame(packet.data(), packet.size());
    }
    // The client's reading of the reply: CRC, tag, decryption and inflating;
    // false when any fails.
    bool clientOpen(uint8_t* packet, size_t size) {
        if (size != packetBytes() || !framed(packet, size) || !open(packet + 32, size - 32, kFromProxy))
            return false;
        z_stream z{};
        if (inflateInit2(&z, 10) != Z_OK)
            return false;
        z.next_in = packet + 32 + 8 + kDigest + kRandom + 8 + 4 + 4;  // past the length word and the size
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
    static size_t cipherBytes(size_t plain) { return (4 + plain + 8) / 8 * 8; }
    static size_t blockBytes(size_t plain) { return kBlockOverhead + cipherBytes(plain); }

    void seal(const uint8_t* plain, size_t length, uint8_t direction, uint8_t* block) const {
        block[3] = kDigest;
        block[7] = kRandom;
        uint8_t* random = block + 8 + kDigest;
        RAND_bytes(random, kRandom + 8);  // the random field and the IV
        Keys keys;
        derive(block + 8, random, direction, &keys);
        uint8_t* cipher = random + kRandom + 8;
        const size_t cipherLength = cipherBytes(length);
        const size_t pad = cipherLength - 4 - length;
        cipher[0] = static_cast<uint8_t>(length >> 24);
        cipher[1] = static_cast<uint8_t>(length >> 16);
        cipher[2] = static_cast<uint8_t>(length >> 8);
        cipher[3] = static_cast<uint8_t>(length);
        std::memcpy(cipher + 4, plain, length);
        std::memset(cipher + 4 + length, static_cast<int>(pad), pad);
        const uint8_t* feedback = cipher - 8;
        for (size_t at = 0; at < cipherLength; at += 8) {
            uint8_t stream[8];
            desx(keys, feedback, stream);
            for (int i = 0; i < 8; ++i)
                cipher[at + i] ^= stream[i];
            feedback = cipher + at;
        }
        const size_t size = kBlockOverhead + cipherLength;
        tag(keys, block, size - kTag, block + size - kTag);
    }
    // Checks the tag and decrypts in place.
    bool open(uint8_t* block, size_t size, uint8_t direction) const {
        Keys keys;
        derive(block + 8, block + 8 + kDigest, direction, &keys);
        uint8_t expected[kTag];
        tag(keys, block, size - kTag, expected);
        if (CRYPTO_memcmp(expected, block + size - kTag, kTag) != 0)
            return false;
        uint8_t* cipher = block + 8 + kDigest + kRandom + 8;
        uint8_t feedback[8];
        std::memcpy(feedback, cipher - 8, 8);
        for (size_t at = 0; at + kBlockOverhead < size; at += 8) {
            uint8_t stream[8];
            desx(keys, feedback, stream);
            std::memcpy(feedback, cipher + at, 8);
            for (int i = 0; i < 8; ++i)
                cipher[at + i] ^= stream[i];
        }
        return true;
    }
    void frame(uint8_t* packet, size_t size) const {
        const uint16_t crc = crc16(packet, size);
        packet[6] = static_cast<uint8_t>(crc >> 8);
        packet[7] = static_cast<uint8_t>(crc);
    }
    bool framed(uint8_t* packet, size_t size) const {
        const uint16_t crc = static_cast<uint16_t>((packet[6] << 8) | packet[7]);
        packet[6] = packet[7] = 0;
        return crc16(packet, size) == crc;
    }
    void derive(const uint8_t* digest, const uint8_t* random, uint8_t direction, Keys* keys) const {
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
        keys->tagKey[0] = direction;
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
    size_t requestHead_;  // the packet's header and extension area
    Bytes requestPlain_;
    Bytes plain_;
    uint32_t announced_ = 0;
    uint16_t crcTable_[256];
    const uint8_t sessionKey_[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
};

// A loopback server that reads each request, opens it, and answers with an
// HTTP head and a packet the codec seals afresh; the client side of one
// exchange seals its request, connects, sends it under an HTTP head, reads
// the whole reply, closes and opens the packet. The heads are of the widget's
// sizes (their parsing is left out: a few dozen bytes).
class BareExchange {
public:
    BareExchange(size_t requestHttpBytes, size_t replyHttpBytes, BareCodec& server, BareCodec& client)
        : requestHead_(requestHttpBytes), server_(server), client_(client) {
        replyHead_ = std::string(replyHttpBytes, 'h');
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
    size_t requestBytes() const { return requestHead_ + client_.requestBytes(); }
    size_t replyBytes() const { return replyHead_.size() + server_.packetBytes(); }
    // Requests the server could not open.
    int refused() const { return refused_.load(); }

    // One exchange; false when the reply did not come whole or did not open.
    bool run() {
        Bytes packet;
        client_.clientRequest(packet);
        request_.assign(requestHead_, 'q');
        request_.insert(request_.end(), packet.begin(), packet.end());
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
        return ok && client_.clientOpen(reply_.data() + replyHead_.size(), reply_.size() - replyHead_.size());
    }

private:
    void serve() {
        std::vector<uint8_t> buffer(requestBytes());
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
            if (got != buffer.size() || !server_.serverOpen(buffer.data() + requestHead_, got - requestHead_)) {
                ++refused_;
                ::close(fd);
                continue;
            }
            server_.serverPacket(packet);
            wire.assign(replyHead_.begin(), replyHead_.end());
            wire.insert(wire.end(), packet.begin(), packet.end());
            ::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL);
            ::close(fd);
        }
    }

    int listener_ = -1;
    uint16_t port_ = 0;
    size_t requestHead_;
    std::string replyHead_;
    BareCodec& server_;
    BareCodec& client_;
    Bytes request_;
    Bytes reply_;
    std::atomic<int> refused_{0};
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
    const auto requests = widget.requests();
    if (requests.empty()) {
        state.SkipWithError("the proxy saw no request");
        return;
    }
    const proxysim::SeenRequest& last = requests.back();
    const Bytes packed = proxysim::deflateWindow10(proxysim::encodeSegment(66, 1, 0, widget.page()));
    const size_t requestHead = 24 + last.packet.extension.size();
    const size_t requestPayload = last.packet.payload.size();
    if (!(last.packet.flags & 0x80) || requestPayload < BareCodec::kBlockOverhead + 16) {
        state.SkipWithError("the widget's request was not sealed");
        return;
    }
    BareCodec server(packed, requestHead, requestPayload);
    BareCodec client(packed, requestHead, requestPayload);
    const size_t replyHttpBytes = proxysim::httpReplyHead(200, server.packetBytes()).size();
    BareExchange bare(last.httpHead.size(), replyHttpBytes, server, client);
    const size_t requestBytes = last.httpHead.size() + requestHead + requestPayload;
    if (bare.requestBytes() != requestBytes) {
        state.SkipWithError("the bare request differs in size from the widget's");
        return;
    }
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
    if (bare.refused() != 0)
        state.SkipWithError("the bare server refused requests");
    state.counters["request_bytes"] = static_cast<double>(requestBytes);
    state.counters["stalls"] = stalls;
}
BENCHMARK(BM_WidgetFetch64KVsBareExchange)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
