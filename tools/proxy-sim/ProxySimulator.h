#pragma once
// A proxy server on loopback for the vosk protocol: takes the HTTP POST (or
// the bare packet without Tunnel), checks the request, keeps sessions and
// hands out session keys, and answers with page records, encrypted and
// compressed as asked. Scripted replies test the client's error paths.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/TcpListener.h"
#include "tools/proxy-sim/ProxyWire.h"
#include "tools/proxy-sim/RequestReader.h"

namespace proxysim {

enum class ReplyStyle {
    Normal,          // the page (its bytes cut over `parts` packets when parts > 1)
    ShortText,       // a short packet with `text`
    SendAgain,       // algorithm bits 3 and no payload
    DropMidReply,    // half the reply, then the connection closes
    CorruptCrc,      // one CRC bit flipped
    CorruptTag,      // one tag bit flipped, CRC made to match
    HttpStatus,      // an HTTP error status
    ResetSessionId,  // session id 0xFFFF
    NewKey,          // a fresh session key for the known session (field 1)
    Hold,            // no reply: waits until the client closes the connection
    Close,           // no reply: closes the connection at once
    // Hostile proxies, for the client's bounds:
    EndlessMore,    // the page, compressed, again and again, every packet saying "more follows"
    Drip,           // the page, one byte every `intervalMs`
    EndlessHeader,  // an HTTP reply header line that never ends
};

// The most bytes of a page record one reply packet carries: clients take
// reply payloads below 64,000 bytes (with the segment's head and the
// protection's bytes), so a longer page is sent as a page with sub-pages,
// one record per packet (PageSplitter.h).
inline constexpr size_t kLargestPagePart = 32 * 1024;

struct ReplyScript {
    ReplyStyle style = ReplyStyle::Normal;
    int parts = 1;
    size_t writeSize = 0;  // bytes per write; 0 = all at once
    int intervalMs = 0;    // pause between writes (Drip; 1 ms when writeSize is set)
    std::string text;
    int httpStatus = 404;
    // Normal style: when not empty, the reply is these segments, one packet
    // each, in place of the page.
    std::vector<Segment> segments;
};

struct ProxyOptions {
    bool tunnel = true;       // HTTP framing
    bool keyExchange = true;  // new sessions get a key under the password digest
    bool compress = false;    // compress reply payloads
    bool encryptAlways = false;
    // The style of every reply that is not scripted, and the pause of Drip.
    ReplyStyle mode = ReplyStyle::Normal;
    int dripIntervalMs = 4000;
    RequestLimits limits;        // bounds of what one request may buffer
    size_t maxConnections = 32;  // served at once; more are answered 503
};

// What the proxy saw of one request.
struct SeenRequest {
    std::string httpHead;
    WirePacket packet;
    bool crcGood = false;
    bool decrypted = false;      // the payload was encrypted and opened
    bool digestChecked = false;  // field 2 was present and matched the payload
    bool capabilities = false;   // field 5 was present
    std::string url;
};

class ProxySimulator {
public:
    explicit ProxySimulator(ProxyOptions options = {});
    ~ProxySimulator();

    // Listens on a loopback port (0: an ephemeral one) and accepts on a
    // thread; each connection is served on a thread of its own while it
    // lasts, so a client that stalls holds up no other. False when the port
    // cannot be had.
    bool start(uint16_t port = 0);
    // Stops accepting, ends every connection and joins their threads.
    void stop();
    uint16_t port() const;

    void addUser(const std::string& name, const std::string& password);
    // A page answers requests of its address; one whose address has no query
    // ("?") also answers that address with any query.
    void addPage(const std::string& url, const Bytes& record);
    // Reads "pages.txt" of a folder: lines "URL file" naming record files.
    bool loadPages(const std::filesystem::path& folder);
    // Scripts the next replies; once used up, replies are Normal.
    void script(ReplyScript reply);

    std::vector<SeenRequest> requests() const;
    // The key of a session the proxy handed out (empty when unknown).
    Bytes sessionKey(uint16_t sessionId) const;
    // The key of the session handed out last.
    Bytes lastSessionKey() const;

private:
    struct Session {
        Bytes key;
        Bytes userHash;
    };
    // A connection waiting for a parked thread.
    struct Accepted {
        std::shared_ptr<plat::net::TcpSocket> socket;
        uint64_t ticket = 0;
    };
    void serve();
    // Serves `first`, then each connection handed to it while it is parked,
    // until the proxy stops.
    void serveConnections(Accepted first);
    // Serves one connection and ends it.
    void serveOne(const Accepted& connection);
    void handleConnection(const std::shared_ptr<plat::net::TcpSocket>& socket, uint64_t ticket);
    // Connections are answered side by side, but a connection's first
    // request that arrives promptly (within a second of the connection) is
    // answered in the order the connections came, as a proxy serving one
    // connection at a time would: scripted replies then meet the requests
    // they are meant for. A connection is settled once it has answered that
    // request, or once it has none after that second; a stalled client holds
    // up a later one for that second at most.
    void settle(uint64_t ticket);
    void waitForEarlierConnections(uint64_t ticket);
    // Reads the first request of a connection for at most a second; Complete
    // when it came whole.
    RequestStatus readArrived(plat::net::TcpSocket& socket, RequestReader* reader, std::string* head, Bytes* body);
    // NeedMore never comes back: Complete, or Malformed (answered here when
    // the status is set) or the connection ended (false).
    bool readRequest(plat::net::TcpSocket& socket, RequestReader* reader, std::string* head, Bytes* body);
    // The hostile styles: sends until the client goes away or the proxy stops.
    void sendEndless(plat::net::TcpSocket& socket, const std::vector<Bytes>& replies);
    void sendEndlessHeader(plat::net::TcpSocket& socket);
    // After the answer to a malformed request: lets the client read it
    // before the connection goes.
    void lingeringClose(plat::net::TcpSocket& socket);
    // Pauses between writes; false when the proxy is stopping.
    bool pause(plat::net::TcpSocket& socket, int ms);
    std::vector<Bytes> answer(SeenRequest& seen, ReplyScript* script);
    std::vector<Bytes> pageReplies(uint16_t sessionId, const Session& session, const Bytes& page, bool encrypt,
                                   const ReplyScript& script);
    // The segment deflated; the last two results of moderate size are kept,
    // so that a page asked for again is not compressed again (the same bytes
    // deflate to the same bytes). Called with lock_ held.
    Bytes deflated(const Bytes& segment);
    void send(plat::net::TcpSocket& socket, const Bytes& packet, const ReplyScript& script, int status, bool* dropped);

    ProxyOptions options_;
    std::unique_ptr<plat::net::TcpListener> listener_;
    std::thread thread_;
    std::mutex connectionsLock_;
    // Threads that serve connections: each serves one at a time, and parks
    // for the next one when it ends, so that a proxy answering one request
    // after another does not make a thread for each. A connection that finds
    // no parked thread gets a new one.
    std::vector<std::thread> threads_;                         // guarded by connectionsLock_
    std::set<std::shared_ptr<plat::net::TcpSocket>> serving_;  // guarded by connectionsLock_
    std::deque<Accepted> handedOver_;                          // guarded by connectionsLock_
    size_t unclaimedParked_ = 0;                               // guarded by connectionsLock_
    std::condition_variable handOver_;                         // signalled with connectionsLock_
    bool stopping_ = false;                                    // guarded by connectionsLock_
    uint64_t nextTicket_ = 0;                                  // guarded by connectionsLock_
    std::set<uint64_t> unsettled_;                             // guarded by connectionsLock_
    std::condition_variable settled_;                          // signalled with connectionsLock_
    mutable std::mutex lock_;
    std::map<std::string, std::string> users_;  // name -> password
    std::map<std::string, Bytes> pages_;
    std::deque<ReplyScript> scripts_;
    std::vector<SeenRequest> seen_;
    std::map<uint16_t, Session> sessions_;
    std::map<Bytes, uint16_t> pendingByUser_;  // user hash -> session given by the last key exchange
    Bytes lastKey_;
    uint16_t nextSessionId_ = 0x0401;
    std::deque<std::pair<Bytes, Bytes>> deflated_;  // segment -> deflated, newest first
};

}  // namespace proxysim
