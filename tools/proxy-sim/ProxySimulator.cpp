#include "tools/proxy-sim/ProxySimulator.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/net/SocketError.h"
#include "tools/proxy-sim/ProxyCipher.h"

namespace proxysim {

namespace net = plat::net;

namespace {

constexpr uint16_t kNewSessionBit = 0x8000;
constexpr int kReadTimeoutMs = 5000;

size_t contentLengthOf(const std::string& head) {
    std::istringstream lines(head);
    std::string line;
    while (std::getline(lines, line)) {
        static const std::string kName = "Content-Length: ";
        if (line.compare(0, kName.size(), kName) == 0) {
            return std::stoul(line.substr(kName.size()));
        }
    }
    return 0;
}


}  // namespace

ProxySimulator::ProxySimulator(ProxyOptions options) : options_(options) {}

ProxySimulator::~ProxySimulator() { stop(); }

bool ProxySimulator::start() {
    listener_ = net::TcpListener::listenLoopback();
    if (!listener_) {
        return false;
    }
    thread_ = std::thread([this] { serve(); });
    return true;
}

void ProxySimulator::stop() {
    if (listener_) {
        listener_->cancel();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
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
            if (error == net::kWsaEnotsock) {
                return;
            }
            continue;
        }
        handleConnection(socket);
    }
}

bool ProxySimulator::readRequest(net::TcpSocket& socket, Bytes* buffered, std::string* head, Bytes* body) {
    auto fill = [&]() {
        if (socket.waitReadable(kReadTimeoutMs) != net::kSockOk) {
            return false;
        }
        uint8_t chunk[4096];
        size_t got = 0;
        if (socket.receive(chunk, sizeof chunk, &got) != net::kSockOk || got == 0) {
            return false;
        }
        buffered->insert(buffered->end(), chunk, chunk + got);
        return true;
    };
    size_t bodyLength = 0;
    if (options_.tunnel) {
        static const std::string kEnd = "\r\n\r\n";
        for (;;) {
            std::string text(buffered->begin(), buffered->end());
            size_t end = text.find(kEnd);
            if (end != std::string::npos) {
                *head = text.substr(0, end + kEnd.size());
                buffered->erase(buffered->begin(), buffered->begin() + static_cast<long>(head->size()));
                bodyLength = contentLengthOf(*head);
                break;
            }
            if (!fill()) {
                return false;
            }
        }
    } else {
        while (buffered->size() < 24) {
            if (!fill()) {
                return false;
            }
        }
        const Bytes& b = *buffered;
        size_t words = b[5] > 6 ? b[5] - 6u : 0;
        bodyLength = 24 + words * 4 + ((size_t(b[8]) << 24) | (size_t(b[9]) << 16) | (size_t(b[10]) << 8) | b[11]);
    }
    while (buffered->size() < bodyLength) {
        if (!fill()) {
            return false;
        }
    }
    body->assign(buffered->begin(), buffered->begin() + static_cast<long>(bodyLength));
    buffered->erase(buffered->begin(), buffered->begin() + static_cast<long>(bodyLength));
    return true;
}

void ProxySimulator::handleConnection(const std::shared_ptr<net::TcpSocket>& socket) {
    Bytes buffered;
    for (;;) {
        std::string head;
        Bytes body;
        if (!readRequest(*socket, &buffered, &head, &body)) {
            return;
        }
        SeenRequest seen;
        seen.httpHead = head;
        auto packet = parsePacket(body, &seen.crcGood);
        if (packet) {
            seen.packet = *packet;
        }
        ReplyScript script;
        std::vector<Bytes> replies;
        if (!packet || !seen.crcGood) {
            replies.push_back(encodeShortPacket("bad request packet"));
        } else {
            replies = answer(seen, &script);
        }
        {
            std::lock_guard<std::mutex> guard(lock_);
            seen_.push_back(seen);
        }
        if (script.style == ReplyStyle::Hold) {
            socket->waitReadable(kReadTimeoutMs);
            return;
        }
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

void ProxySimulator::send(net::TcpSocket& socket, const Bytes& packet, const ReplyScript& script, int status,
                          bool* dropped) {
    Bytes wire;
    if (options_.tunnel) {
        std::string head = httpReplyHead(status, packet.size());
        wire.assign(head.begin(), head.end());
    }
    wire.insert(wire.end(), packet.begin(), packet.end());
    if (script.style == ReplyStyle::DropMidReply) {
        wire.resize(wire.size() - packet.size() / 2);
        *dropped = true;
    }
    size_t step = script.writeSize ? script.writeSize : wire.size();
    for (size_t at = 0; at < wire.size(); at += step) {
        size_t n = std::min(step, wire.size() - at);
        if (socket.sendAll(wire.data() + at, n) != net::kSockOk) {
            *dropped = true;
            return;
        }
        if (script.writeSize) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (*dropped) {
        socket.cancel();
    }
}

std::vector<Bytes> ProxySimulator::answer(SeenRequest& seen, ReplyScript* script) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!scripts_.empty()) {
        *script = scripts_.front();
        scripts_.pop_front();
    }
    const WirePacket& request = seen.packet;
    seen.capabilities = findField(request.extension, 5).has_value();

    std::string user;
    for (const auto& [name, password] : users_) {
        Bytes hash = ProxyCipher::sha1(Bytes(name.begin(), name.end()));
        if (Bytes(hash.begin(), hash.begin() + 4) == request.userHash) {
            user = name;
        }
    }
    // The client learns its session id only from the reply after the key
    // exchange: until then it comes back with id 0x0000 and the new key.
    auto known = sessions_.find(request.sessionId);
    bool newFlag = (request.deviceWord & kNewSessionBit) != 0;
    auto pending = pendingByUser_.find(request.userHash);
    if (!newFlag && request.sessionId == 0 && pending != pendingByUser_.end()) {
        known = sessions_.find(pending->second);
    }
    bool newSession = newFlag || known == sessions_.end();
    if (newSession) {
        uint16_t id = nextSessionId_++;
        Session session{options_.keyExchange ? ProxyCipher::randomBytes(16) : Bytes{}, request.userHash};
        sessions_[id] = session;
        lastKey_ = session.key;
        if (options_.keyExchange) {
            pendingByUser_[request.userHash] = id;
            if (user.empty()) {
                return {encodeShortPacket("unknown user")};
            }
            WirePacket reply;
            reply.flags = 0x24;
            reply.sessionId = id;
            reply.userHash = request.userHash;
            reply.screenWidth = request.screenWidth;
            reply.screenHeight = request.screenHeight;
            addField(reply.extension, 1,
                     ProxyCipher::seal(session.key, ProxyCipher::passwordDigest(users_[user]), request.userHash,
                                       ProxyCipher::kFromProxy));
            return {encodePacket(reply)};
        }
        known = sessions_.find(id);
    }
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
        seen.digestChecked = digest && *digest == Bytes(sha.begin(), sha.begin() + 16);
    }
    auto segment = parseSegment(plain);
    if (!segment || segment->type != 3 || segment->data.empty() || segment->data.back() != 0) {
        return {encodeShortPacket("bad request segment")};
    }
    seen.url.assign(segment->data.begin(), segment->data.end() - 1);

    WirePacket reply;
    reply.sessionId = known->first;
    reply.userHash = request.userHash;
    switch (script->style) {
    case ReplyStyle::ShortText: return {encodeShortPacket(script->text)};
    case ReplyStyle::SendAgain:
        reply.flags = 0x60;
        return {encodePacket(reply)};
    case ReplyStyle::ResetSessionId:
        reply.flags = 0x24;
        reply.sessionId = 0xFFFF;
        return {encodePacket(reply)};
    case ReplyStyle::NewKey:
        if (user.empty()) {
            return {encodeShortPacket("unknown user")};
        }
        session.key = ProxyCipher::randomBytes(16);
        lastKey_ = session.key;
        reply.flags = 0x24;
        addField(reply.extension, 1,
                 ProxyCipher::seal(session.key, ProxyCipher::passwordDigest(users_[user]), request.userHash,
                                   ProxyCipher::kFromProxy));
        return {encodePacket(reply)};
    case ReplyStyle::Hold: return {};
    default: break;
    }
    auto page = pages_.find(seen.url);
    if (page == pages_.end()) {
        return {encodeShortPacket("no such page: " + seen.url)};
    }
    return pageReplies(known->first, session, page->second, encrypted || options_.encryptAlways, *script);
}

std::vector<Bytes> ProxySimulator::pageReplies(uint16_t sessionId, const Session& session, const Bytes& page,
                                               bool encrypt, const ReplyScript& script) {
    std::vector<Bytes> out;
    const bool scripted = !script.segments.empty();
    int parts = scripted ? static_cast<int>(script.segments.size()) : (script.parts > 1 ? script.parts : 1);
    size_t per = (page.size() + parts - 1) / parts;
    auto segmentOf = [&](int index) {
        if (scripted) {
            const Segment& s = script.segments[static_cast<size_t>(index)];
            return encodeSegment(s.type, s.field, s.id, s.data);
        }
        size_t from = std::min(page.size(), per * static_cast<size_t>(index));
        size_t to = std::min(page.size(), from + per);
        bool last = index == parts - 1;
        // type 2 = keep in the cache, 64 = last part; field 1 = ready to show
        return encodeSegment(last ? 66 : 2, 1, 0, Bytes(page.begin() + from, page.begin() + to));
    };
    for (int i = 0; i < parts; ++i) {
        WirePacket reply;
        reply.sessionId = sessionId;
        reply.userHash = session.userHash;
        reply.flags = 0x24;
        reply.control = i + 1 < parts ? 0x80 : 0x00;
        Bytes payload = segmentOf(i);
        if (options_.compress) {
            payload = deflateWindow10(payload);
            reply.flags |= 0x10;
        }
        if (encrypt) {
            payload = ProxyCipher::seal(payload, session.key, session.userHash, ProxyCipher::kFromProxy);
            reply.flags |= 0x80;
        }
        if (script.style == ReplyStyle::CorruptTag) {
            payload.back() ^= 0x01;
        }
        reply.payload = payload;
        addField(reply.extension, 6, Bytes{0, uint8_t(i + 1), 0, uint8_t(parts)});
        out.push_back(encodePacket(reply));
    }
    if (script.style == ReplyStyle::CorruptCrc) {
        out.back()[7] ^= 0x01;
    }
    return out;
}

}  // namespace proxysim
