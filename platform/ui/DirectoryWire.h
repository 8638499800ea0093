#pragma once
// The window directory's wire format between the processes of one device: a
// request is a fixed header, then the class-name text and the title text it
// announces (UTF-16, at most kMaxText characters each); an answer is a fixed
// header, its numbers and its text. Both ends are processes of the same
// build, so the headers travel in the machine's own layout.
//
// parseRequest is pure: the listener feeds it what a connection has sent so
// far. Any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace plat::ui::wire {

enum class RequestKind : uint32_t {
    Find = 1,
    Post = 2,
    BringToFront = 3,
    Exists = 4,
    Broadcast = 5,
    Title = 6,
    ClassName = 7,
    Send = 8,
    Children = 9,
    Info = 10,
    Show = 11,
    Enable = 12,
    TopLevel = 13,
    ChildById = 14,
    ScreenNotice = 15,
    ScreenInput = 16,
    Icons = 17,
};

enum class ReplyStatus : uint32_t { Done = 0, NoWindow = 1, Refused = 2 };

inline constexpr uint32_t kNoText = 0xFFFFFFFF;
inline constexpr uint32_t kMaxText = 1024;      // longer class names or titles are refused
inline constexpr uint32_t kMaxNumbers = 65536;  // longer lists of windows are refused

struct WireRequest {
    uint32_t kind = 0;
    uint32_t message = 0;
    uint64_t window = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    uint32_t classLength = kNoText;
    uint32_t titleLength = kNoText;  // also the text a WM_SETTEXT carries
};

struct WireReply {
    uint64_t value = 0;
    uint32_t status = 0;
    uint32_t numberCount = 0;
    uint32_t textLength = kNoText;
    uint32_t reserved = 0;
};

// One request as it arrived.
struct Request {
    WireRequest header;
    bool hasClass = false;
    bool hasTitle = false;
    std::u16string className;
    std::u16string title;
};

enum class ParseState {
    Complete,  // `request` is filled; `used` bytes belong to it
    NeedMore,  // the bytes so far begin a request that may still be whole
    Refused,   // the bytes are no request (an unknown kind, a text too long)
};

// Reads one request from the front of `bytes`.
ParseState parseRequest(std::span<const uint8_t> bytes, Request& request, size_t& used);

}  // namespace plat::ui::wire
