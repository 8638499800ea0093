/*
 * Cuts a stream of received bytes into whole requests, however the bytes were split on arrival.
 * The caller appends what it has read and calls next, which first finds the request's length, from
 * the HTTP head or from the bare packet's header, and then waits until that many bytes are
 * buffered. The lengths found are kept between calls, so framing is done once per request. Bytes
 * beyond the request stay in the buffer as the start of the next one.
 */
#include "tools/proxy-sim/RequestReader.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/bytes/ByteOrder.h"

namespace proxysim {

namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";
constexpr std::string_view kContentLength = "content-length:";
constexpr size_t kPacketHeaderSize = 24;

// The prefix must be given in lower case, since only the text is lowered.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

RequestReader::RequestReader(bool tunnel, RequestLimits limits) : tunnel_(tunnel), limits_(limits) {}

void RequestReader::append(const uint8_t* data, size_t size) { buffer_.insert(buffer_.end(), data, data + size); }

// The stored status makes the failure final: next tests it first and answers Malformed from then
// on, whatever is appended later.
RequestStatus RequestReader::fail(int status, std::string reason) {
    errorStatus_ = status;
    errorReason_ = std::move(reason);
    return RequestStatus::Malformed;
}

RequestStatus RequestReader::frameHead() {
    // Only the bytes not searched before, with the three before them in case
    // the end mark straddles two appends.
    const size_t from = scanned_ >= kHeadEnd.size() - 1 ? scanned_ - (kHeadEnd.size() - 1) : 0;
    auto end = std::search(buffer_.begin() + static_cast<long>(from), buffer_.end(), kHeadEnd.begin(), kHeadEnd.end());
    if (end == buffer_.end()) {
        scanned_ = buffer_.size();
        // Without this bound, a head that never ends would grow the buffer for as long as the
        // client sends.
        if (buffer_.size() > limits_.maxHeadBytes) {
            return fail(431, "Request Header Fields Too Large");
        }
        return RequestStatus::NeedMore;
    }
    headLength_ = static_cast<size_t>(end - buffer_.begin()) + kHeadEnd.size();
    // A head that arrives whole in one append has not met the check above, so its length is tested
    // here too.
    if (headLength_ > limits_.maxHeadBytes) {
        return fail(431, "Request Header Fields Too Large");
    }
    std::string_view head(reinterpret_cast<const char*>(buffer_.data()), headLength_);
    bool seen = false;
    uint64_t length = 0;
    while (!head.empty()) {
        size_t eol = head.find("\r\n");
        std::string_view line = head.substr(0, eol);
        head.remove_prefix(eol == std::string_view::npos ? head.size() : eol + 2);
        if (!startsWithNoCase(line, kContentLength)) {
            continue;
        }
        std::string_view digits = trimmed(line.substr(kContentLength.size()));
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return fail(400, "Bad Request");
        }
        // 18 digits always fit; more can only be too large.
        constexpr size_t kMaxDigits = 18;
        if (digits.size() > kMaxDigits) {
            return fail(413, "Payload Too Large");
        }
        uint64_t value = 0;
        for (char c : digits) {
            value = value * 10 + static_cast<uint64_t>(c - '0');
        }
        if (value > limits_.maxBodyBytes) {
            return fail(413, "Payload Too Large");
        }
        // Repeated lengths are accepted when they agree; two different ones would leave the end of
        // the body ambiguous. With no such line the body is empty.
        if (seen && value != length) {
            return fail(400, "Bad Request");
        }
        seen = true;
        length = value;
    }
    bodyLength_ = static_cast<size_t>(length);
    framed_ = true;
    return RequestStatus::Complete;
}

// Takes the length from the packet's own header, so nothing can be decided before 24 bytes are
// there. A word count of 8 and a payload of 100 give 24 + 8 + 100 = 132 bytes. The whole packet
// counts as the body, and next returns an empty head. Whether the bytes form a valid packet is not
// checked here.
RequestStatus RequestReader::frameBarePacket() {
    if (buffer_.size() < kPacketHeaderSize) {
        return RequestStatus::NeedMore;
    }
    const Bytes& b = buffer_;
    const size_t words = b[5] > 6 ? b[5] - 6u : 0;
    const size_t payload = plat::bytes::readBE32(b.data() + 8);
    const size_t length = kPacketHeaderSize + words * 4 + payload;
    if (length > limits_.maxBodyBytes) {
        return fail(413, "Payload Too Large");
    }
    headLength_ = 0;
    bodyLength_ = length;
    framed_ = true;
    return RequestStatus::Complete;
}

RequestStatus RequestReader::next(std::string* head, Bytes* body) {
    if (errorStatus_ != 0) {
        return RequestStatus::Malformed;
    }
    if (!framed_) {
        RequestStatus framed = tunnel_ ? frameHead() : frameBarePacket();
        if (framed != RequestStatus::Complete) {
            return framed;
        }
    }
    // The head is already in the buffer, or has length 0 for a bare packet, so the subtraction
    // cannot wrap.
    if (buffer_.size() - headLength_ < bodyLength_) {
        return RequestStatus::NeedMore;
    }
    head->assign(buffer_.begin(), buffer_.begin() + static_cast<long>(headLength_));
    const auto bodyStart = buffer_.begin() + static_cast<long>(headLength_);
    body->assign(bodyStart, bodyStart + static_cast<long>(bodyLength_));
    // Erasing invalidates bodyStart, so both copies are made before it. What follows the request
    // moves to the front, which is why the search position and the lengths start again from zero.
    buffer_.erase(buffer_.begin(), bodyStart + static_cast<long>(bodyLength_));
    framed_ = false;
    scanned_ = 0;
    headLength_ = 0;
    bodyLength_ = 0;
    return RequestStatus::Complete;
}

std::string httpErrorReply(int status, const std::string& reason) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

}  // namespace proxysim
