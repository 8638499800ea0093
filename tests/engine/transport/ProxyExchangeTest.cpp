// Whole exchanges between the engine's wire modules and the proxy simulator,
// driven the way the transport session drives them.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/transport/TextEncoders.h"
#include "engine/transport/TransportResult.h"
#include "engine/transport/extension.h"
#include "engine/transport/http.h"
#include "engine/transport/network.h"
#include "engine/transport/pintf.h"
#include "engine/transport/vosk.h"
#include "tests/support/WireFixtures.h"
#include "tools/proxy-sim/ProxySimulator.h"

namespace qvr {
namespace {

using Bytes = std::vector<uint8_t>;
using proxysim::ReplyScript;
using proxysim::ReplyStyle;

const char* kNews = "http://news.velmora.test/";
const char* kBig = "http://big.velmora.test/";

Bytes fixture(const std::string& name) { return velmora::test::wireFixture(name); }

// The client side of a session, as the transport session keeps it.
struct Client {
    HostTarget target;
    bool tunnel = true;
    std::string user = "guest";
    std::string password = "mobra";
    // Owned by the client. ReadPacket may replace it through its address during a key exchange, so
    // use the client by reference and do not keep a copy of this pointer across exchanges.
    ce_handle* key = RandomSessionKey();
    // Zero means that the proxy has not assigned an id yet; exchange then adds the capability
    // field to the request.
    uint16_t sessionId = 0;
    // Goes into the top four bits of the request's device word, so 0x8 becomes 0x8000 there.
    uint16_t sessionFlags = 0x8;  // new session
    ~Client() { ce_handle_free(&key); }
    // Starts over as a client the proxy has not seen.
    void restart() {
        ce_handle_free(&key);
        key = RandomSessionKey();
        sessionId = 0;
        sessionFlags = 0x8;
    }
};

struct Outcome {
    int rc = 0;
    Bytes page;  // the reply segments' data, joined
    std::string shortText;
    int packets = 0;
    uint8_t replyFlags = 0;  // the flags byte of the last full reply
};

// Sends one request and reads packets until one comes without the more-follows bit, a step fails
// or the proxy closes. Returns the first non-zero result, or kResultSendAgain when the proxy asked
// for a repeat. It never repeats a request itself. The client's key, session id and flags change
// in place as packets are read, so successive calls carry on one session.
int exchange(Client& c, const char* url, bool encrypt, Outcome* out) {
    TransportConnection* connection = nullptr;
    int rc = ConnectionCreateOrShare(&connection, &c.target);
    if (rc) {
        return rc;
    }
    rc = ConnectionOpen(connection);
    if (rc) {
        // The connection is a counted reference from here on, so a failed open still has to give
        // it back.
        ConnectionRelease(&connection);
        return rc;
    }
    PacketParts parts;
    RequestHeaderFields f;
    f.flags = static_cast<uint8_t>(0x24 | (encrypt ? 0x80 : 0));
    // With the new-session flag this gives 0x8000 | 5 = 0x8005, and without it 0x0005.
    f.deviceWord = static_cast<uint16_t>((c.sessionFlags << 12) | 5);
    f.sessionId = c.sessionId;
    UserHash(c.user.c_str(), f.userHash);
    f.screenWidth = 228;
    f.screenHeight = 268;
    parts.requestHeader = BuildRequestHeader(f);
    uint32_t id = 1;
    // The length includes the URL's NUL: the news address has 25 characters and is written as 26
    // bytes.
    WriteSegment(false, kSegmentRequest, 0, reinterpret_cast<const uint8_t*>(url),
                 static_cast<uint32_t>(std::strlen(url) + 1), &parts.requestPayload, nullptr, &id);
    CapabilityRecord caps;
    caps.optionMask = 0xF;
    // Added before the digest, because the proxy is expected to see field 5 first and field 2
    // after it.
    if (c.sessionId == 0) {
        AddCapabilityField(&parts.requestExtension, caps);
    }
    // The digest is taken from the payload as WriteSegment built it, so this has to come before
    // WritePacket, which receives the payload's address and may put an encrypted one in its place.
    AddPayloadDigestField(&parts.requestExtension, parts.requestPayload->data, parts.requestPayload->length, c.key,
                          f.userHash, 4);
    rc = WritePacket(parts.requestHeader, &parts.requestExtension, &parts.requestPayload, c.key, f.userHash, 4,
                     kDirectionWrite, nullptr, nullptr);
    UserAgentTemplate agent;
    UserAgentInit(&agent);
    // The agent text is derived from the request header's bytes, so the header has to exist by
    // now.
    UserAgentFill(&agent, parts.requestHeader->data);
    if (rc == 0) {
        // A null agent means no tunnel: the packet then goes out without an HTTP head.
        rc = SendRequest(&parts, connection, c.tunnel ? &agent : nullptr, &c.target, url, encrypt);
    }
    char digest[41] = {};
    HashPassword(c.password.c_str(), digest);

    ReplyParser parser;
    HttpReplyHeaderParser http;
    // Without the tunnel there is no HTTP head to read, and the first byte received already
    // belongs to a reply packet.
    bool headerDone = !c.tunnel;
    uint32_t contentLength = 0;
    bool done = false;
    bool sendAgain = false;
    ce_handle* buffer = nullptr;
    while (rc == 0 && !done) {
        uint32_t received = 0;
        rc = ConnectionReceive(connection, 5, &buffer, &received);
        if (rc || received == 0) {
            break;  // closed by the proxy: the result as it stands
        }
        uint32_t at = 0;
        // A read may hold part of a packet or several of them. Both parsers keep their state
        // between reads and move at forward, so bytes left behind a head or a packet are taken up
        // by the next turn of this loop.
        while (rc == 0 && !done && at < received) {
            if (!headerDone) {
                uint32_t status = 0;
                rc = HttpReplyHeaderFeed(&http, buffer->data, received, &headerDone, &at, &contentLength, &status);
                // The status counts only once the head is complete. Then anything but 200 ends the
                // exchange before the body is parsed.
                if (rc == 0 && headerDone && status != 200) {
                    rc = kResultHttpStatus;
                }
                continue;
            }
            int kind = 0;
            rc = ReplyParserFeed(&parser, &parts, buffer->data, received, &at, contentLength, &kind, nullptr, nullptr);
            // Kind 0 means that the packet is not complete yet and more bytes are needed.
            if (rc || kind == 0) {
                continue;
            }
            ++out->packets;
            // Noted before ReadPacket, which gets the payload's address and may change it. The
            // send-again test below needs to know what the packet arrived with.
            bool hadPayload = parts.replyPayload != nullptr;
            // The password digest serves to open a new session key sent by the proxy. That key is
            // stored in c.key even though the call then returns kResultNewSessionKey.
            rc = ReadPacket(parts.replyHeader, parts.replyExtension, &parts.replyPayload, &c.key,
                            reinterpret_cast<const uint8_t*>(digest), nullptr, nullptr);
            // Leaves before the header's session flags and id are taken over. After a key exchange
            // the client therefore still has id 0 and the new-session flag, which exchangeKey
            // clears by hand. The reply parts are freed with everything else at the end.
            if (rc) {
                break;
            }
            const uint8_t* h = parts.replyHeader->data;
            bool more = false;
            if (kind == kReplyFull) {
                out->replyFlags = h[0];
                // The reply's counterpart of the request's device word: its top four bits replace
                // the client's session flags.
                c.sessionFlags = h[12] >> 4;
                more = (h[4] & kControlMoreFollows) != 0;
                c.sessionId = ReadBig16(h + 14);
                // Bits 5 and 6 of the flags byte both set, with no payload, ask for the request to
                // be sent again. For example 0x60 >> 5 is 3, while the 0x24 of a plain request
                // gives 1. The wish is remembered across packets and becomes the result only after
                // the reply has been read without an error.
                sendAgain = sendAgain || (((h[0] >> 5) & 3) == 3 && !hadPayload);
                // A full reply must carry a usable id. Zero is an error, and 0xFFFF takes the id
                // away, so that the next request goes out with id 0 and the capability field
                // again.
                if (c.sessionId == 0) {
                    rc = kResultSessionIdZero;
                } else if (c.sessionId == 0xFFFF) {
                    c.sessionId = 0;
                    rc = kResultSessionIdReset;
                } else if (parts.replyPayload) {
                    SegmentInfo info;
                    ce_handle* data = nullptr;
                    EXPECT_EQ(ParseReplySegment(parts.replyPayload->data, parts.replyPayload->length, &info, &data), 0);
                    if (data) {
                        // Appended, not assigned: a page split over several packets is put
                        // together in the order of arrival.
                        out->page.insert(out->page.end(), data->data, data->data + data->length);
                    }
                    ce_handle_free(&data);
                }
            } else if (kind == kReplyShort) {
                // A short packet ends the session id as well, so the next request starts with id
                // 0.
                c.sessionId = 0;
                if (parts.replyPayload) {
                    // The text normally ends at its NUL; the payload's length bounds the search
                    // when there is none.
                    out->shortText.assign(
                        reinterpret_cast<const char*>(parts.replyPayload->data),
                        strnlen(reinterpret_cast<const char*>(parts.replyPayload->data), parts.replyPayload->length));
                }
            }
            // Only the reply parts go, which leaves room for the next packet. The request parts
            // are kept until the exchange ends.
            FreePacketParts(&parts, kPartsReply);
            // More-follows is read from full packets only, so a short packet is the last one in
            // any case.
            done = !more;
            // With the tunnel each packet comes behind an HTTP head of its own, so the next bytes
            // are read as a head again.
            headerDone = !c.tunnel;
        }
    }
    if (rc == 0 && sendAgain) {
        rc = kResultSendAgain;
    }
    // Every path after a successful open ends here, since the loops only break. The close comes
    // before the release, while the reference is still held.
    ce_handle_free(&buffer);
    FreePacketParts(&parts, kPartsAll);
    ConnectionClose(connection);
    ConnectionRelease(&connection);
    return rc;
}

class ProxyExchangeTest : public ::testing::Test {
protected:
    // May be called several times in one test, as the loop over encrypted and compressed replies
    // does. The old proxy goes first, and the client restarts because a new proxy knows neither
    // its id nor its key.
    void startProxy(proxysim::ProxyOptions options = {}) {
        proxy.reset();
        client.restart();
        proxy = std::make_unique<proxysim::ProxySimulator>(options);
        proxy->addUser("guest", "mobra");
        ASSERT_TRUE(proxy->loadPages(velmora::test::wireFixtureFolder()));
        ASSERT_TRUE(proxy->start());
        // The port is asked for after start(), once the proxy is listening.
        client.target.port = proxy->port();
        std::strcpy(client.target.host, "127.0.0.1");
        client.tunnel = options.tunnel;
        // Clears the new-session flag, so that the first request does not ask for a key this proxy
        // will not send.
        if (!options.keyExchange) {
            client.sessionFlags = 0;
        }
    }
    // Key exchange: result 22 with the proxy's key taken, then the caller sends again.
    void exchangeKey() {
        Outcome first;
        ASSERT_EQ(exchange(client, kNews, false, &first), kResultNewSessionKey);
        EXPECT_EQ(client.sessionId, 0);  // the id comes with the reply to the repeated request
        EXPECT_EQ(Bytes(client.key->data, client.key->data + 16), proxy->lastSessionKey());
        // ReadPacket returned an error result, so exchange did not take over the reply's flags.
        // Left set, the flag would mark the repeated request as a new session too.
        client.sessionFlags = 0;
    }

    std::unique_ptr<proxysim::ProxySimulator> proxy;
    Client client;
};

TEST_F(ProxyExchangeTest, KeyExchangeThenPlainPage) {
    startProxy();
    exchangeKey();
    Outcome o;
    ASSERT_EQ(exchange(client, kNews, false, &o), 0);
    EXPECT_EQ(o.page, fixture("news.rec"));
    auto seen = proxy->requests();
    // The request that fetched the key and its repetition, which fetched the page.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].packet.deviceWord, 0x8005);
    EXPECT_EQ(seen[1].packet.deviceWord, 0x0005);
    EXPECT_TRUE(seen[1].digestChecked);
    EXPECT_EQ(seen[1].url, kNews);
    ASSERT_NE(client.sessionId, 0);
    EXPECT_EQ(Bytes(client.key->data, client.key->data + 16), proxy->sessionKey(client.sessionId));
    // Field 5 goes with every request while the session id is 0x0000, then no more.
    Outcome again;
    ASSERT_EQ(exchange(client, kNews, false, &again), 0);
    seen = proxy->requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].capabilities);
    EXPECT_TRUE(seen[1].capabilities);
    EXPECT_FALSE(seen[2].capabilities);
    EXPECT_EQ(seen[2].packet.sessionId, client.sessionId);
}

TEST_F(ProxyExchangeTest, RequestAsTheProxyReadsIt) {
    startProxy();
    Outcome o;
    ASSERT_EQ(exchange(client, kNews, false, &o), kResultNewSessionKey);
    auto seen = proxy->requests();
    ASSERT_EQ(seen.size(), 1u);
    const auto& p = seen[0].packet;
    EXPECT_TRUE(seen[0].crcGood);
    EXPECT_EQ(p.flags, 0x24);
    EXPECT_EQ(p.application, 1);
    EXPECT_EQ(p.applicationVersion, 66);
    EXPECT_EQ(p.control, 0x01);
    // Counted in units of 4 bytes: 24 bytes of fixed header are 6 words and the 88 bytes of
    // extension another 22, which makes 28. The payload is not included.
    EXPECT_EQ(p.words, 6 + 88 / 4);
    EXPECT_EQ(p.sessionId, 0);
    EXPECT_EQ(p.userHash, (Bytes{0x35, 0x67, 0x5E, 0x68}));  // SHA-1("guest")
    EXPECT_EQ(p.screenWidth, 228);
    EXPECT_EQ(p.screenHeight, 268);
    ASSERT_EQ(p.extension.size(), 88u);
    EXPECT_EQ(p.extension[0], 5);  // field 5 first, then field 2
    // The field's second byte is its whole length, 17, which is why the next field's number stands
    // at offset 17.
    EXPECT_EQ(p.extension[1], 17);
    EXPECT_EQ(p.extension[17], 2);
    size_t length = 24 + 88 + 36;  // the URL segment: 8 + 26 + 2 pad
    EXPECT_EQ(p.payload.size(), 36u);
    std::string port = std::to_string(proxy->port());
    EXPECT_EQ(seen[0].httpHead, "POST http://127.0.0.1:" + port +
                                    "/news.velmora.test/ HTTP/1.1\r\n"
                                    "User-Agent: Korb 2.0 AAANWde" +
                                    "gA\r\n"
                                    "Content-Length: " +
                                    std::to_string(length) +
                                    "\r\n"
                                    "Connection: KeepAlive\r\n\r\n");
}

TEST_F(ProxyExchangeTest, EncryptedOrCompressedReplies) {
    struct Case {
        const char* name;
        bool encrypt;
        bool compress;
    };
    // Encryption is the request's choice and the proxy answers in kind, while compression is set
    // on the proxy. Each case therefore needs a fresh proxy and a fresh key exchange.
    for (const Case& c : {Case{"encrypted and compressed", true, true}, Case{"encrypted only", true, false},
                          Case{"compressed only", false, true}}) {
        SCOPED_TRACE(c.name);
        proxysim::ProxyOptions options;
        options.compress = c.compress;
        startProxy(options);
        exchangeKey();
        Outcome o;
        ASSERT_EQ(exchange(client, kBig, c.encrypt, &o), 0);
        EXPECT_EQ(o.page, fixture("big.rec"));
        EXPECT_EQ((o.replyFlags & kFlagEncrypted) != 0, c.encrypt);
        EXPECT_EQ((o.replyFlags & kFlagCompressed) != 0, c.compress);
        auto seen = proxy->requests();
        EXPECT_EQ(seen.back().decrypted, c.encrypt);
        EXPECT_TRUE(seen.back().digestChecked);
    }
}

TEST_F(ProxyExchangeTest, WithoutTunnelOrKeyExchange) {
    proxysim::ProxyOptions options;
    options.tunnel = false;
    options.keyExchange = false;
    startProxy(options);
    Outcome o;
    // With no key exchange the very first request already brings the page.
    ASSERT_EQ(exchange(client, kNews, false, &o), 0);
    EXPECT_EQ(o.page, fixture("news.rec"));
    EXPECT_TRUE(proxy->requests()[0].httpHead.empty());
}

TEST_F(ProxyExchangeTest, ReplySplitOverPacketsAndSmallReads) {
    proxysim::ProxyOptions options;
    options.compress = true;
    startProxy(options);
    exchangeKey();
    ReplyScript split;
    split.parts = 3;
    // An odd write size lets the cuts fall inside heads, packet headers and cipher blocks, so the
    // parsers must carry on from a partial field.
    split.writeSize = 97;
    proxy->script(split);
    Outcome o;
    ASSERT_EQ(exchange(client, kBig, true, &o), 0);
    EXPECT_EQ(o.packets, 3);
    EXPECT_EQ(o.page, fixture("big.rec"));
}

TEST_F(ProxyExchangeTest, ShortPacketCarriesTheServerText) {
    startProxy();
    exchangeKey();
    ReplyScript text;
    text.style = ReplyStyle::ShortText;
    text.text = "Service closed";
    text.writeSize = 3;
    proxy->script(text);
    Outcome o;
    // A server text is an ordinary end of the exchange, not an error.
    ASSERT_EQ(exchange(client, kNews, false, &o), 0);
    EXPECT_EQ(o.shortText, "Service closed");
    EXPECT_EQ(client.sessionId, 0);
}

TEST_F(ProxyExchangeTest, FailuresEndWithTheirResults) {
    startProxy();
    exchangeKey();
    struct Case {
        const char* name;
        ReplyStyle style;
        bool encrypt;
        int rc;
    };
    // The cases run one after another in the same session, so each failure must leave the key
    // usable for the next. The wrong tag needs an encrypted exchange, as a plain payload has no
    // tag to spoil.
    for (const Case& c : {Case{"wrong CRC", ReplyStyle::CorruptCrc, false, kResultChecksum},
                          Case{"wrong tag", ReplyStyle::CorruptTag, true, kResultAuthFailed},
                          Case{"send again", ReplyStyle::SendAgain, false, kResultSendAgain},
                          Case{"HTTP error", ReplyStyle::HttpStatus, false, kResultHttpStatus}}) {
        ReplyScript s;
        s.style = c.style;
        proxy->script(s);
        Outcome o;
        EXPECT_EQ(exchange(client, kNews, c.encrypt, &o), c.rc) << c.name;
        EXPECT_TRUE(o.page.empty()) << c.name;
    }
    // Comes last because it sets the client's id back to 0, which would change the requests of any
    // case after it.
    ReplyScript reset;
    reset.style = ReplyStyle::ResetSessionId;
    proxy->script(reset);
    Outcome o;
    EXPECT_EQ(exchange(client, kNews, false, &o), kResultSessionIdReset);
    EXPECT_EQ(client.sessionId, 0);
}

TEST_F(ProxyExchangeTest, DroppedMidReplyGivesNoPageAndNoError) {
    startProxy();
    exchangeKey();
    ReplyScript drop;
    drop.style = ReplyStyle::DropMidReply;
    drop.writeSize = 50;
    proxy->script(drop);
    Outcome o;
    // A close shows as a receive with result 0 and no bytes, and exchange then returns what it
    // has. No packet was completed, so the count stays 0 too.
    EXPECT_EQ(exchange(client, kBig, false, &o), 0);
    EXPECT_EQ(o.packets, 0);
    EXPECT_TRUE(o.page.empty());
}

TEST_F(ProxyExchangeTest, WrongPasswordFailsTheKeyField) {
    startProxy();
    // The proxy still knows the user by the first password. The request goes out as usual, since
    // exchange uses the password digest only in ReadPacket, where the proxy's key then fails to
    // open.
    client.password = "wrong";
    Outcome o;
    EXPECT_EQ(exchange(client, kNews, false, &o), kResultAuthFailed);
}

TEST_F(ProxyExchangeTest, WaitsEndByTimeOutOrByCloseFromAnotherThread) {
    // Accepts connections but sends nothing until the test does, so the waits below can only end
    // by time-out or close.
    auto listener = plat::net::TcpListener::listenLoopback();
    HostTarget silent;
    silent.port = listener->port();
    std::strcpy(silent.host, "127.0.0.1");
    TransportConnection* connection = nullptr;
    ASSERT_EQ(ConnectionCreateOrShare(&connection, &silent), 0);
    TransportConnection* shared = connection;
    // Given a record that already exists, the call adds a reference to it and needs no target.
    ASSERT_EQ(ConnectionCreateOrShare(&shared, nullptr), 0);  // a second reference
    EXPECT_EQ(shared, connection);
    ASSERT_EQ(ConnectionOpen(connection), 0);
    auto peer = listener->accept(2000);
    ASSERT_NE(peer, nullptr);
    ce_handle* buffer = nullptr;
    uint32_t received = 0;
    // A limit of 0 does not wait at all: with nothing received yet it reports the time-out at
    // once.
    EXPECT_EQ(ConnectionReceive(connection, 0, &buffer, &received), kResultTimedOut);

    int waited = -100;
    // The limit is far longer than the test should take, so a prompt join shows that the close
    // ended the wait and not the time-out.
    std::thread worker([&] { waited = ConnectionReceive(connection, 600, &buffer, &received); });
    // Gives the worker time to enter the wait before the connection is closed under it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ConnectionClose(connection);
    // The worker writes waited and received, so both may be read only after the join.
    worker.join();
    EXPECT_EQ(waited, kResultWaitFailed);
    EXPECT_EQ(received, 0u);
    // The record stays for the next exchange, which opens a new socket.
    ASSERT_EQ(ConnectionOpen(connection), 0);
    // The first peer belonged to the closed socket; the reopened connection arrives at the
    // listener as a new one.
    auto second = listener->accept(2000);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->sendAll("vosk", 4), 0);
    EXPECT_EQ(ConnectionReceive(connection, 5, &buffer, &received), 0);
    EXPECT_EQ(received, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer->data), 4), "vosk");
    ce_handle_free(&buffer);
    // Gives back the second reference and clears this pointer only; the record lives on until the
    // last release below.
    ConnectionRelease(&shared);
    EXPECT_EQ(shared, nullptr);
    ConnectionRelease(&connection);
}

TEST_F(ProxyExchangeTest, ConnectionErrors) {
    uint16_t closedPort = 0;
    {
        // The listener is destroyed at the end of this block, which leaves a port number that was
        // just free and on which nobody listens.
        auto listener = plat::net::TcpListener::listenLoopback();
        closedPort = listener->port();
    }
    Client c;
    c.target.port = closedPort;
    std::strcpy(c.target.host, "127.0.0.1");
    Outcome o;
    EXPECT_EQ(exchange(c, kNews, false, &o), kResultConnectionLost);
    std::strcpy(c.target.host, "999.1.1.1");  // digits and dots only: never looked up by name
    EXPECT_EQ(exchange(c, kNews, false, &o), kResultHostUnresolved);
    // The .invalid domain is reserved and never resolves, so this name fails wherever the test
    // runs.
    std::strcpy(c.target.host, "no-such-host.invalid");
    EXPECT_EQ(exchange(c, kNews, false, &o), kResultHostUnresolved);
}

}  // namespace
}  // namespace qvr
