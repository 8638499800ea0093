#pragma once
// The proxy's framing of incoming requests: an HTTP POST head with its
// Content-Length body (Tunnel), or a bare vosk packet sized by its own
// header. Bytes are appended as they arrive and whole requests taken out.
// What the reader buffers is bounded: a head that does not end within
// maxHeadBytes, a Content-Length that is not a number or announces more than
// maxBodyBytes, or a bare packet announcing more than that, make the request
// malformed, with the HTTP status to answer it with. Each appended byte is
// looked at once when the head's end is searched for.

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/proxy-sim/ProxyWire.h"

namespace proxysim {

struct RequestLimits {
    size_t maxHeadBytes = 8 * 1024;
    size_t maxBodyBytes = 1024 * 1024;  // requests carry one URL: far less
};

enum class RequestStatus {
    NeedMore,   // append more bytes
    Complete,   // a whole request was taken out
    Malformed,  // see errorStatus(); the connection should be answered and closed
};

class RequestReader {
public:
    explicit RequestReader(bool tunnel, RequestLimits limits = {});

    void append(const uint8_t* data, size_t size);
    // Takes the next whole request out of the buffer: its HTTP head (empty
    // without Tunnel) and its body.
    RequestStatus next(std::string* head, Bytes* body);

    // The HTTP status for a malformed request (400, 413 or 431) and its reason.
    int errorStatus() const { return errorStatus_; }
    const std::string& errorReason() const { return errorReason_; }
    // Bytes held: never much more than the limits.
    size_t buffered() const { return buffer_.size(); }

private:
    RequestStatus fail(int status, std::string reason);
    // Finds the end of the head; parses Content-Length. NeedMore, Complete
    // (headLength_ and bodyLength_ set) or Malformed.
    RequestStatus frameHead();
    RequestStatus frameBarePacket();

    bool tunnel_;
    RequestLimits limits_;
    Bytes buffer_;
    size_t scanned_ = 0;   // bytes of the buffer already searched for the head's end
    bool framed_ = false;  // headLength_ and bodyLength_ belong to the request in front
    size_t headLength_ = 0;
    size_t bodyLength_ = 0;
    int errorStatus_ = 0;
    std::string errorReason_;
};

// The whole reply to a malformed request: status line, no body, closing.
std::string httpErrorReply(int status, const std::string& reason);

}  // namespace proxysim
