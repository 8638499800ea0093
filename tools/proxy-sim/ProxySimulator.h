#pragma once
// A proxy server on loopback for the vosk protocol: takes the HTTP POST (or
// the bare packet without Tunnel), checks the request, keeps sessions and
// hands out session keys, and answers with page records, encrypted and
// compressed as asked. Scripted replies test the client's error paths.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/TcpListener.h"
#include "tools/proxy-sim/ProxyWire.h"

namespace proxysim {

enum class ReplyStyle {
    Normal,          // the page (split over `parts` packets when parts > 1)
    ShortText,       // a short packet with `text`
    SendAgain,       // algorithm bits 3 and no payload
    DropMidReply,    // half the reply, then the connection closes
    CorruptCrc,      // one CRC bit flipped
    CorruptTag,      // one tag bit flipped, CRC made to match
    HttpStatus,      // an HTTP error status
    ResetSessionId,  // session id 0xFFFF
    NewKey,          // a fresh session key for the known session (field 1)
    Hold,            // no reply: waits until the client closes the connection
};

struct ReplyScript {
    ReplyStyle style = ReplyStyle::Normal;
    int parts = 1;
    size_t writeSize = 0;  // bytes per write; 0 = all at once
    std::string text;
    int httpStatus = 404;
    // Normal style: when not empty, the reply is these segments, one packet
    // each, in place of the page.
    std::vector<Segment> segments;
};

struct ProxyOptions {
    bool tunnel = true;        // HTTP framing
    bool keyExchange = true;   // new sessions get a key under the password digest
    bool compress = false;     // compress reply payloads
    bool encryptAlways = false;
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

    bool start();  // listens on an ephemeral loopback port, serves on a thread
    void stop();
    uint16_t port() const;

    void addUser(const std::string& name, const std::string& password);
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
    void serve();
    void handleConnection(const std::shared_ptr<plat::net::TcpSocket>& socket);
    bool readRequest(plat::net::TcpSocket& socket, Bytes* buffered, std::string* head, Bytes* body);
    std::vector<Bytes> answer(SeenRequest& seen, ReplyScript* script);
    std::vector<Bytes> pageReplies(uint16_t sessionId, const Session& session, const Bytes& page, bool encrypt,
                                   const ReplyScript& script);
    void send(plat::net::TcpSocket& socket, const Bytes& packet, const ReplyScript& script, int status,
              bool* dropped);

    ProxyOptions options_;
    std::unique_ptr<plat::net::TcpListener> listener_;
    std::thread thread_;
    mutable std::mutex lock_;
    std::map<std::string, std::string> users_;  // name -> password
    std::map<std::string, Bytes> pages_;
    std::deque<ReplyScript> scripts_;
    std::vector<SeenRequest> seen_;
    std::map<uint16_t, Session> sessions_;
    std::map<Bytes, uint16_t> pendingByUser_;  // user hash -> session given by the last key exchange
    Bytes lastKey_;
    uint16_t nextSessionId_ = 0x0401;
};

}  // namespace proxysim
