/*
 * Runs a proxy on the loopback address that answers requests with stored pages, or with replies
 * scripted to misbehave. One thread accepts connections and gives each to a serving thread, a
 * parked one if there is one; that thread reads requests, has answer build the packets, and writes
 * them out. connectionsLock_ guards the sockets, tickets and threads, while lock_ guards users,
 * pages, sessions, scripts and the record of requests. Tickets given out on accepting keep the
 * first requests of connections in order, within time limits.
 */
#include "tools/proxy-sim/ProxySimulator.h"

#include <algorithm>
#include <chrono>
#include <fstream>

#include "platform/net/SocketError.h"
#include "tools/proxy-sim/PageSplitter.h"
#include "tools/proxy-sim/ProxyCipher.h"

namespace proxysim {

namespace net = plat::net;

namespace {

// Set in a request's device word when the client asks for a new session.
constexpr uint16_t kNewSessionBit = 0x8000;
constexpr int kReadTimeoutMs = 5000;
constexpr size_t kReadChunk = 4096;
// How long a new connection's first request may take to arrive and still be
// answered in the order of the connections (a client connects, then sends).
constexpr int kFirstRequestGraceMs = 1000;
constexpr uint8_t kControlMoreFollows = 0x80;
constexpr uint8_t kFlagCompressed = 0x10;

bool sendText(net::TcpSocket& socket, const std::string& text) {
    return socket.sendAll(text.data(), text.size()) == net::kSockOk;
}

}  // namespace

ProxySimulator::ProxySimulator(ProxyOptions options) : options_(options) {}

ProxySimulator::~ProxySimulator() { stop(); }

bool ProxySimulator::start(uint16_t port) {
    listener_ = net::TcpListener::listenLoopback(port);
    if (!listener_) {
        return false;
    }
    {
        // Cleared before the accept thread starts, so that a simulator can be started again after
        // stop().
        std::lock_guard guard(connectionsLock_);
        stopping_ = false;
    }
    thread_ = std::thread([this] { serve(); });
    return true;
}

// The order matters. The accept thread is joined first, so no connection can be added afterwards;
// then the open sockets are cancelled, which wakes the threads serving them, and both conditions
// are notified for threads that wait on those. A second call, such as the destructor's, finds
// nothing left to do.
void ProxySimulator::stop() {
    if (listener_) {
        listener_->cancel();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    std::vector<std::thread> ending;
    {
        std::lock_guard guard(connectionsLock_);
        stopping_ = true;
        for (const auto& socket : serving_) {
            socket->cancel();
        }
        handedOver_.clear();
        ending.swap(threads_);
        settled_.notify_all();
        handOver_.notify_all();
    }
    // Joined without the lock, because the serving threads need it to leave serveConnections;
    // joining while holding it would deadlock.
    for (std::thread& thread : ending) {
        thread.join();
    }
    {
        // Connections handed over but never served leave their tickets.
        std::lock_guard guard(connectionsLock_);
        serving_.clear();
        unsettled_.clear();
        unclaimedParked_ = 0;
    }
    // Last, as the accept thread uses the listener until it has been joined.
    listener_.reset();
}

uint16_t ProxySimulator::port() const { return listener_ ? listener_->port() : 0; }

void ProxySimulator::addUser(const std::string& name, const std::string& password) {
    std::lock_guard<std::mutex> guard(lock_);
    users_[name] = password;
}

void ProxySimulator::addPage(const std::string& url, const Bytes& record) {
    std::lock_guard<std::mutex> guard(lock_);
    pages_[url] = record;
}

bool ProxySimulator::loadPages(const std::filesystem::path& folder) {
    std::ifstream index(folder / "pages.txt");
    if (!index) {
        return false;
    }
    std::string url;
    std::string file;
    // Each entry is an address and a file name parted by white space, so neither may contain any.
    // A file that cannot be opened ends the loading with false, but the pages read before it stay
    // added.
    while (index >> url >> file) {
        std::ifstream in(folder / file, std::ios::binary);
        if (!in) {
            return false;
        }
        addPage(url, Bytes(std::istreambuf_iterator<char>(in), {}));
    }
    return true;
}

void ProxySimulator::script(ReplyScript reply) {
    std::lock_guard<std::mutex> guard(lock_);
    // Scripts are used in the order they were added, one for each request that answer handles. A
    // request that merely starts a session uses one up too.
    scripts_.push_back(std::move(reply));
}

std::vector<SeenRequest> ProxySimulator::requests() const {
    std::lock_guard<std::mutex> guard(lock_);
    return seen_;
}

Bytes ProxySimulator::lastSessionKey() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lastKey_;
}

Bytes ProxySimulator::sessionKey(uint16_t sessionId) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = sessions_.find(sessionId);
    return it == sessions_.end() ? Bytes{} : it->second.key;
}

void ProxySimulator::serve() {
    for (;;) {
        int error = 0;
        auto socket = listener_->accept(-1, &error);
        if (!socket) {
            // Only this error, which a cancelled listener gives, ends the loop. After another
            // failure it accepts again, so that one lost connection does not end the service.
            if (error == net::kWsaEnotsock) {
                return;
            }
            continue;
        }
        std::lock_guard guard(connectionsLock_);
        // The limit counts connections being served and those waiting for a parked thread to wake;
        // parked threads themselves do not count.
        if (stopping_ || serving_.size() + handedOver_.size() >= options_.maxConnections) {
            sendText(*socket, httpErrorReply(503, "Service Unavailable"));
            continue;
        }
        // One thread accepts, so the numbers rise in the order in which the connections were
        // accepted.
        const uint64_t ticket = nextTicket_++;
        unsettled_.insert(ticket);
        // The count is of parked threads not yet promised a connection. If one is parked and two
        // connections arrive before it wakes, the first takes the count to 0 and the second gets a
        // new thread, instead of waiting until the first is finished.
        if (unclaimedParked_ > 0) {
            // Each connection handed over claims one parked thread.
            --unclaimedParked_;
            handedOver_.push_back(Accepted{socket, ticket});
            handOver_.notify_one();
        } else {
            // Entered before the thread starts, so that stop() can cancel the socket however early
            // it comes.
            serving_.insert(socket);
            threads_.emplace_back([this, first = Accepted{socket, ticket}] { serveConnections(first); });
        }
    }
}

void ProxySimulator::serveOne(const Accepted& connection) {
    handleConnection(connection.socket, connection.ticket);
    // handleConnection has settled the ticket on each path by which it returns; a second call
    // finds it gone and does nothing.
    settle(connection.ticket);
    connection.socket->cancel();
}

// A thread serves its first connection, then parks and takes over later ones until stop() is
// called. Connections still waiting at that point are not served.
void ProxySimulator::serveConnections(Accepted first) {
    Accepted next = std::move(first);
    for (;;) {
        serveOne(next);
        std::unique_lock guard(connectionsLock_);
        serving_.erase(next.socket);
        // Drops this thread's hold on the socket before it parks, so that a finished connection is
        // not kept alive by an idle thread.
        next.socket.reset();
        if (stopping_) {
            return;
        }
        // Counted under the same lock that the wait releases, so serve() sees the thread as free
        // only once it is ready to be woken. The condition also covers a hand-over made before the
        // thread really sleeps.
        ++unclaimedParked_;
        handOver_.wait(guard, [this] { return stopping_ || !handedOver_.empty(); });
        if (stopping_) {
            return;
        }
        next = std::move(handedOver_.front());
        handedOver_.pop_front();
        serving_.insert(next.socket);
    }
}

// Returns true with one whole request, or false when the connection is finished. The reader is
// asked before the socket, so a request whose bytes are already there needs no waiting.
bool ProxySimulator::readRequest(net::TcpSocket& socket, RequestReader* reader, std::string* head, Bytes* body) {
    for (;;) {
        switch (reader->next(head, body)) {
        case RequestStatus::Complete: return true;
        case RequestStatus::Malformed:
            // The refusal has the form the client expects: an HTTP error in a tunnel, a short text
            // packet otherwise.
            if (options_.tunnel) {
                sendText(socket, httpErrorReply(reader->errorStatus(), reader->errorReason()));
            } else {
                Bytes text = encodeShortPacket(reader->errorReason());
                socket.sendAll(text.data(), text.size());
            }
            lingeringClose(socket);
            return false;
        case RequestStatus::NeedMore: break;
        }
        // The limit applies to each wait, not to the whole request, so a client that keeps sending
        // slowly is not cut off by it.
        if (socket.waitReadable(kReadTimeoutMs) != net::kSockOk) {
            return false;
        }
        uint8_t chunk[kReadChunk];
        size_t got = 0;
        if (socket.receive(chunk, sizeof chunk, &got) != net::kSockOk || got == 0) {
            return false;
        }
        reader->append(chunk, got);
    }
}

void ProxySimulator::settle(uint64_t ticket) {
    std::lock_guard guard(connectionsLock_);
    // Notifies only when the ticket was really there, so repeated calls cost the waiting threads
    // nothing.
    if (unsettled_.erase(ticket) != 0) {
        settled_.notify_all();
    }
}

// Returns once no lower ticket is unsettled. With 4, 5 and 6 open, 5 waits for 4 and goes on when
// 5 itself is the lowest. When the time runs out it goes on as well, so the order is kept only as
// far as the limit allows.
void ProxySimulator::waitForEarlierConnections(uint64_t ticket) {
    // Bounded, so that an earlier connection slow to be read cannot hold this
    // one for long.
    constexpr auto kMostWait = std::chrono::seconds(2);
    std::unique_lock guard(connectionsLock_);
    settled_.wait_for(guard, kMostWait,
                      [&] { return stopping_ || unsettled_.empty() || *unsettled_.begin() >= ticket; });
}

// Unlike readRequest it has one deadline for all its waits and sends no answer to a malformed
// request. A result other than Complete leaves the bytes in the reader, and readRequest goes on
// from there.
RequestStatus ProxySimulator::readArrived(net::TcpSocket& socket, RequestReader* reader, std::string* head,
                                          Bytes* body) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFirstRequestGraceMs);
    for (;;) {
        RequestStatus status = reader->next(head, body);
        // Worked out anew in each round: after 300 ms the next wait may last 700 ms at most.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (status != RequestStatus::NeedMore || left <= 0 ||
            socket.waitReadable(static_cast<int>(left)) != net::kSockOk) {
            return status;
        }
        uint8_t chunk[kReadChunk];
        size_t got = 0;
        if (socket.receive(chunk, sizeof chunk, &got) != net::kSockOk || got == 0) {
            return RequestStatus::NeedMore;
        }
        reader->append(chunk, got);
    }
}

void ProxySimulator::handleConnection(const std::shared_ptr<net::TcpSocket>& socket, uint64_t ticket) {
    RequestReader reader(options_.tunnel, options_.limits);
    bool first = true;
    for (;;) {
        std::string head;
        Bytes body;
        if (first) {
            first = false;
            // A request that came in time waits for its turn. A connection that is slow or
            // malformed gives up its place at once, so that later ones are not held up while it is
            // read.
            if (readArrived(*socket, &reader, &head, &body) == RequestStatus::Complete) {
                waitForEarlierConnections(ticket);
            } else {
                settle(ticket);
                if (!readRequest(*socket, &reader, &head, &body)) {
                    return;
                }
            }
        } else if (!readRequest(*socket, &reader, &head, &body)) {
            return;
        }
        SeenRequest seen;
        seen.httpHead = head;
        auto packet = parsePacket(body, &seen.crcGood);
        if (packet) {
            seen.packet = *packet;
        }
        ReplyScript script;
        script.style = options_.mode;
        script.intervalMs = options_.dripIntervalMs;
        std::vector<Bytes> replies;
        // Such a request never reaches answer, so it uses up no script and starts no session.
        if (!packet || !seen.crcGood) {
            replies.push_back(encodeShortPacket("bad request packet"));
        } else {
            replies = answer(seen, &script);
        }
        {
            std::lock_guard<std::mutex> guard(lock_);
            // Recorded before the ticket is settled, so that a later connection's first request
            // lands behind this one, and before the reply is sent, so that a client holding its
            // answer finds the request in requests().
            seen_.push_back(seen);
        }
        settle(ticket);
        switch (script.style) {
        // Sends nothing and keeps the connection open until the client sends more or the time is
        // up.
        case ReplyStyle::Hold: socket->waitReadable(kReadTimeoutMs); return;
        case ReplyStyle::Close: return;
        case ReplyStyle::EndlessMore: sendEndless(*socket, replies); return;
        case ReplyStyle::EndlessHeader: sendEndlessHeader(*socket); return;
        // Drip is a normal reply written one byte at a time, with the option's interval when the
        // script names none.
        case ReplyStyle::Drip:
            script.writeSize = 1;
            script.intervalMs = script.intervalMs > 0 ? script.intervalMs : options_.dripIntervalMs;
            break;
        default: break;
        }
        // Has an effect only in a tunnel, since send writes no HTTP head otherwise.
        int status = script.style == ReplyStyle::HttpStatus ? script.httpStatus : 200;
        for (const Bytes& reply : replies) {
            bool dropped = false;
            send(*socket, reply, script, status, &dropped);
            if (dropped) {
                return;
            }
        }
    }
}

void ProxySimulator::lingeringClose(net::TcpSocket& socket) {
    // Closing with unread request bytes would reset the connection and could
    // destroy the answer before the client reads it: end the sending side and
    // read what still comes, for a bounded time and amount.
    constexpr int kLingerMs = 1000;
    constexpr size_t kLingerBytes = 1024 * 1024;
    if (socket.shutdownSend() != net::kSockOk) {
        return;
    }
    size_t drained = 0;
    uint8_t chunk[kReadChunk];
    // Each wait allows one second of silence, and the byte limit ends the loop for a client that
    // never stops sending.
    while (drained < kLingerBytes && socket.waitReadable(kLingerMs) == net::kSockOk) {
        size_t got = 0;
        if (socket.receive(chunk, sizeof chunk, &got) != net::kSockOk || got == 0) {
            return;
        }
        drained += got;
    }
}

// False means that the socket was cancelled. Data from the client ends the pause early and counts
// as a finished pause.
bool ProxySimulator::pause(net::TcpSocket& socket, int ms) {
    // Waiting on the socket rather than sleeping: stop() wakes it at once.
    return socket.waitReadable(ms) != net::kWsaEnotsock;
}

void ProxySimulator::sendEndless(net::TcpSocket& socket, const std::vector<Bytes>& replies) {
    // With no packets the loop below would spin for ever, because its only way out is a failed
    // send.
    if (replies.empty()) {
        return;
    }
    for (;;) {
        for (const Bytes& packet : replies) {
            Bytes wire;
            if (options_.tunnel) {
                std::string head = httpReplyHead(200, packet.size());
                wire.assign(head.begin(), head.end());
            }
            wire.insert(wire.end(), packet.begin(), packet.end());
            if (socket.sendAll(wire.data(), wire.size()) != net::kSockOk) {
                return;
            }
        }
    }
}

// The header line never ends and no blank line follows, so the client never sees a complete head.
// The loop stops when a send fails, as it does once the client has closed or stop() has cancelled
// the socket.
void ProxySimulator::sendEndlessHeader(net::TcpSocket& socket) {
    if (!sendText(socket, "HTTP/1.1 200 OK\r\nX-Filler: ")) {
        return;
    }
    const std::string filler(kReadChunk, 'x');
    while (sendText(socket, filler)) {
    }
}

void ProxySimulator::send(net::TcpSocket& socket, const Bytes& packet, const ReplyScript& script, int status,
                          bool* dropped) {
    Bytes wire;
    if (options_.tunnel) {
        std::string head = httpReplyHead(status, packet.size());
        wire.assign(head.begin(), head.end());
    }
    wire.insert(wire.end(), packet.begin(), packet.end());
    if (script.style == ReplyStyle::DropMidReply) {
        // Cuts from the packet and leaves the head whole, so the head still announces the full
        // size. For a packet of 101 bytes, 50 are dropped and 51 are sent.
        wire.resize(wire.size() - packet.size() / 2);
        *dropped = true;
    }
    // A write size of 0 means a single write of everything.
    size_t step = script.writeSize ? script.writeSize : wire.size();
    for (size_t at = 0; at < wire.size(); at += step) {
        size_t n = std::min(step, wire.size() - at);
        if (socket.sendAll(wire.data() + at, n) != net::kSockOk) {
            *dropped = true;
            return;
        }
        // Pauses between writes but not after the last one, and for at least 1 ms.
        if (script.writeSize && at + n < wire.size() && !pause(socket, script.intervalMs > 0 ? script.intervalMs : 1)) {
            *dropped = true;
            return;
        }
    }
    if (*dropped) {
        socket.cancel();
    }
}

// Finds or starts the request's session, decrypts and checks the request, notes the findings in
// `seen` and returns the packets to send. An empty result means that the reply style is carried
// out by the caller. lock_ is held throughout, so requests from several connections are answered
// one after another, and pageReplies and deflated run under it too.
std::vector<Bytes> ProxySimulator::answer(SeenRequest& seen, ReplyScript* script) {
    std::lock_guard<std::mutex> guard(lock_);
    const bool scripted = !scripts_.empty();
    if (scripted) {
        *script = scripts_.front();
        scripts_.pop_front();
    }
    const WirePacket& request = seen.packet;
    seen.capabilities = findField(request.extension, 5).has_value();

    std::string user;
    for (const auto& [name, password] : users_) {
        Bytes hash = ProxyCipher::sha1(Bytes(name.begin(), name.end()));
        // Requests name the user by the first 4 bytes of the SHA-1 of the name, so the user is
        // found by hashing each known name. `user` stays empty when none matches.
        if (Bytes(hash.begin(), hash.begin() + 4) == request.userHash) {
            user = name;
        }
    }
    // The client learns its session id only from the reply after the key
    // exchange: until then it comes back with id 0x0000 and the new key.
    auto known = sessions_.find(request.sessionId);
    bool newFlag = (request.deviceWord & kNewSessionBit) != 0;
    auto pending = pendingByUser_.find(request.userHash);
    // Finds the session by the user's hash, where the latest key exchange left its id. Without
    // this step the first request under the new key would count as unknown and start yet another
    // exchange.
    if (!newFlag && request.sessionId == 0 && pending != pendingByUser_.end()) {
        known = sessions_.find(pending->second);
    }
    bool newSession = newFlag || known == sessions_.end();
    if (newSession) {
        uint16_t id = nextSessionId_++;
        // Without key exchange the session has an empty key and the request is answered straight
        // away; with it, the key is the whole answer and the request's payload is not read.
        Session session{options_.keyExchange ? ProxyCipher::randomBytes(16) : Bytes{}, request.userHash};
        sessions_[id] = session;
        lastKey_ = session.key;
        if (options_.keyExchange) {
            pendingByUser_[request.userHash] = id;
            if (!scripted) {
                script->style = ReplyStyle::Normal;  // the proxy's mode is for pages, not for the key exchange
            }
            if (user.empty()) {
                return {encodeShortPacket("unknown user")};
            }
            WirePacket reply;
            reply.flags = 0x24;
            reply.sessionId = id;
            reply.userHash = request.userHash;
            reply.screenWidth = request.screenWidth;
            reply.screenHeight = request.screenHeight;
            // The new key travels sealed under the digest of the user's password, so only a client
            // that knows the password can open it. The user hash serves as the digest field.
            addField(reply.extension, 1,
                     ProxyCipher::seal(session.key, ProxyCipher::passwordDigest(users_[user]), request.userHash,
                                       ProxyCipher::kFromProxy));
            return {encodePacket(reply)};
        }
        known = sessions_.find(id);
    }
    // A reference, so that a new key set below is stored in the session itself.
    Session& session = known->second;

    Bytes plain = request.payload;
    bool encrypted = (request.flags & 0x80) != 0;
    if (encrypted) {
        auto opened = ProxyCipher::open(request.payload, session.key, ProxyCipher::kFromClient);
        if (!opened) {
            return {encodeShortPacket("cannot decrypt the request")};
        }
        plain = *opened;
        seen.decrypted = true;
    }
    if (auto digestField = findField(request.extension, 2)) {
        auto digest = ProxyCipher::open(*digestField, session.key, ProxyCipher::kFromClient);
        Bytes sha = ProxyCipher::sha1(plain);
        // The field holds the first 16 of the 20 bytes of the plain request's SHA-1, sealed. A
        // mismatch is only recorded in `seen`; the request is still answered.
        seen.digestChecked = digest && *digest == Bytes(sha.begin(), sha.begin() + 16);
    }
    auto segment = parseSegment(plain);
    // A page request is a segment of type 3 whose data is the address with a closing zero byte.
    // The test for empty data has to come before back(), which needs at least one byte.
    if (!segment || segment->type != 3 || segment->data.empty() || segment->data.back() != 0) {
        return {encodeShortPacket("bad request segment")};
    }
    seen.url.assign(segment->data.begin(), segment->data.end() - 1);

    WirePacket reply;
    reply.sessionId = known->first;
    reply.userHash = request.userHash;
    switch (script->style) {
    case ReplyStyle::ShortText: return {encodeShortPacket(script->text)};
    case ReplyStyle::SendAgain: reply.flags = 0x60; return {encodePacket(reply)};
    case ReplyStyle::ResetSessionId:
        reply.flags = 0x24;
        reply.sessionId = 0xFFFF;
        return {encodePacket(reply)};
    case ReplyStyle::NewKey:
        if (user.empty()) {
            return {encodeShortPacket("unknown user")};
        }
        // Replaced before sealing, since the reply carries the new key. From here on a request
        // encrypted with the old key fails to open. The page asked for is not sent with this
        // reply.
        session.key = ProxyCipher::randomBytes(16);
        lastKey_ = session.key;
        reply.flags = 0x24;
        addField(reply.extension, 1,
                 ProxyCipher::seal(session.key, ProxyCipher::passwordDigest(users_[user]), request.userHash,
                                   ProxyCipher::kFromProxy));
        return {encodePacket(reply)};
    case ReplyStyle::Hold:
    case ReplyStyle::Close:
    case ReplyStyle::EndlessHeader: return {};
    // The remaining styles need a real page and spoil it later, in pageReplies or while it is
    // being sent.
    default: break;
    }
    auto page = pages_.find(seen.url);
    if (page == pages_.end()) {
        // A page added without a query answers its address with any query.
        page = pages_.find(seen.url.substr(0, seen.url.find('?')));
    }
    if (page == pages_.end()) {
        return {encodeShortPacket("no such page: " + seen.url)};
    }
    return pageReplies(known->first, session, page->second, encrypted || options_.encryptAlways, *script);
}

Bytes ProxySimulator::deflated(const Bytes& segment) {
    // Two pages asked for in turn stay; large segments (the hostile replies
    // of tests) are never kept, so the simulator holds little memory.
    constexpr size_t kKeptSegments = 2;
    constexpr size_t kLargestKeptSegment = 96 * 1024;
    // The whole segment is compared, so a hit is exact. It does not move the entry forward: the
    // older insertion is dropped first, however often it was used. The caller's lock_ guards the
    // list.
    for (const auto& [plain, packed] : deflated_) {
        if (plain == segment) {
            return packed;
        }
    }
    Bytes packed = deflateWindow10(segment);
    if (segment.size() <= kLargestKeptSegment) {
        if (deflated_.size() == kKeptSegments) {
            deflated_.pop_back();
        }
        deflated_.emplace_front(segment, packed);
    }
    return packed;
}

// Turns a page into packets, one for each part. The parts are the script's own segments if it has
// some, otherwise equal cuts of the page's bytes if it asks for several, otherwise the records
// from splitLongPage.
std::vector<Bytes> ProxySimulator::pageReplies(uint16_t sessionId, const Session& session, const Bytes& page,
                                               bool encrypt, const ReplyScript& script) {
    std::vector<Bytes> out;
    const bool scripted = !script.segments.empty();
    const bool cut = !scripted && script.parts > 1;
    // A page longer than one packet carries goes out as a page with
    // sub-pages, one record per packet.
    const std::vector<Bytes> records =
        scripted || cut ? std::vector<Bytes>{page} : splitLongPage(page, kLargestPagePart);
    const int parts = scripted ? static_cast<int>(script.segments.size())
                      : cut    ? script.parts
                               : static_cast<int>(records.size());
    // Rounded up, so that the parts cover the page: 10 bytes in 3 parts are cut into 4, 4 and 2.
    // `parts` is at least 1 in all three cases, so the division is defined.
    size_t per = (page.size() + parts - 1) / parts;
    auto segmentOf = [&](int index) {
        if (scripted) {
            const Segment& s = script.segments[static_cast<size_t>(index)];
            return encodeSegment(s.type, s.field, s.id, s.data);
        }
        const bool last = index == parts - 1;
        if (!cut) {
            // type 2 = keep in the cache, 64 = last part; field 1 = ready to
            // show, once every record of the page is there
            return encodeSegment(last ? 66 : 2, last ? 1 : 0, 0, records[static_cast<size_t>(index)]);
        }
        // The page's bytes cut into parts, for the tests of the transport.
        size_t from = std::min(page.size(), per * static_cast<size_t>(index));
        size_t to = std::min(page.size(), from + per);
        return encodeSegment(last ? 66 : 2, 1, 0, Bytes(page.begin() + from, page.begin() + to));
    };
    for (int i = 0; i < parts; ++i) {
        WirePacket reply;
        reply.sessionId = sessionId;
        reply.userHash = session.userHash;
        reply.flags = 0x24;
        // Endless replies: every packet announces another, and carries the
        // page compressed, so little on the wire inflates to much.
        const bool endless = script.style == ReplyStyle::EndlessMore;
        // The last packet of a normal reply clears the mark, which tells the client that nothing
        // more follows.
        reply.control = endless || i + 1 < parts ? kControlMoreFollows : 0x00;
        Bytes payload = segmentOf(i);
        // Compression comes before sealing, because encrypted bytes hardly shrink; the receiver
        // undoes the steps in reverse.
        if (options_.compress || endless) {
            payload = deflated(payload);
            reply.flags |= kFlagCompressed;
        }
        if (encrypt) {
            payload = ProxyCipher::seal(payload, session.key, session.userHash, ProxyCipher::kFromProxy);
            reply.flags |= 0x80;
        }
        if (script.style == ReplyStyle::CorruptTag) {
            // Changed after sealing, so in an encrypted reply this is the last byte of the tag,
            // and before encodePacket, which builds the packet round the altered payload.
            payload.back() ^= 0x01;
        }
        reply.payload = payload;
        // Part number and number of parts, two bytes each with the high byte first: the second of
        // three is 0, 2, 0, 3.
        addField(reply.extension, 6, Bytes{0, uint8_t(i + 1), 0, uint8_t(parts)});
        out.push_back(encodePacket(reply));
    }
    if (script.style == ReplyStyle::CorruptCrc) {
        // Done on the finished packet, so that its contents no longer match what encodePacket
        // worked out. Only the last packet is changed; those before it arrive intact.
        out.back()[7] ^= 0x01;
    }
    return out;
}

}  // namespace proxysim
