#include "platform/ui/WindowDirectory.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Error.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/io/RetryOnInterrupt.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/CrossProcessMessages.h"
#include "platform/ui/DirectoryWire.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/ScreenInput.h"
#include "platform/ui/ScreenLink.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowMessages.h"

namespace plat::ui {

namespace {

namespace fs = std::filesystem;

using wire::kMaxNumbers;
using wire::kMaxText;
using wire::kNoText;
using wire::ReplyStatus;
using wire::RequestKind;
using wire::WireReply;
using wire::WireRequest;

constexpr int kReplyTimeoutMs = 2000;
// At most this many connections stay open for further requests (one for each
// process that tells the screen about its frames).
constexpr size_t kMaxKeptConnections = 64;
// At most this many connections may be sending their request at once; the
// oldest goes when another comes.
constexpr size_t kMaxPendingConnections = 64;
constexpr int kWaitSliceMs = 5;              // how often a waiting sender looks at its own queue
constexpr DWORD kErrMessageSyncOnly = 1159;  // the message's parameters cannot leave the process
constexpr DWORD kErrInvalidWindowHandle = 1400;

// An answer: a value, a list of numbers (window handles, or the fields of a
// window's place and state) and a text.
struct Reply {
    uint64_t value = 0;
    ReplyStatus status = ReplyStatus::Done;
    std::vector<uint64_t> numbers;
    std::optional<std::u16string> text;
};

// One accepted connection; closed when the last holder lets go, so an answer
// that can no longer be given still ends the asker's wait.
struct Client {
    int fd = -1;
    explicit Client(int descriptor) : fd(descriptor) {}
    ~Client() { ::close(fd); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
};

struct Listener {
    int socket = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    fs::path path;
    std::thread thread;
};

std::mutex g_mutex;
Listener* g_listener = nullptr;
std::function<void(uint32_t, bool)> g_screenNoticeHandler;
bool g_hooksInstalled = false;

fs::path directory() {
    fs::path dir = DeviceRoot::systemDir() / "windows";
    std::error_code ec;
    if (fs::create_directories(dir, ec)) {
        // Only this user's processes may talk to the windows.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return dir;
}

// Messages whose text travels with a send.
bool carriesText(UINT message) { return message == WM_SETTEXT || message == WM_GETTEXT; }

fs::path socketPathOf(uint32_t pid) { return directory() / (std::to_string(pid) + ".sock"); }

// Fills a socket address for `path`; a path too long for the address goes
// through the folder's descriptor (kept open in `dirFd`).
bool makeAddress(const fs::path& path, sockaddr_un& address, int& dirFd) {
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::string text = path.string();
    dirFd = -1;
    if (text.size() >= sizeof(address.sun_path)) {
        dirFd = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0) {
            return false;
        }
        text = "/proc/self/fd/" + std::to_string(dirFd) + "/" + path.filename().string();
        if (text.size() >= sizeof(address.sun_path)) {
            ::close(dirFd);
            dirFd = -1;
            return false;
        }
    }
    std::memcpy(address.sun_path, text.c_str(), text.size());
    return true;
}

bool readAll(int fd, void* data, size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        pollfd p{fd, POLLIN, 0};
        if (pollRetrying(&p, 1, kReplyTimeoutMs) <= 0) {
            return false;
        }
        ssize_t n = retryOnInterrupt([&] { return ::read(fd, bytes, size); });
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const void* data, size_t size) {
    return sendFully(fd, data, size, MSG_NOSIGNAL) == static_cast<int64_t>(size);
}

bool readText(int fd, uint32_t length, std::u16string& out, bool& present) {
    present = length != kNoText;
    if (!present) {
        return true;
    }
    if (length > kMaxText) {
        return false;
    }
    out.assign(length, u'\0');
    return length == 0 || readAll(fd, out.data(), length * sizeof(char16_t));
}

uint64_t handleValue(HWND window) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window)); }
HWND handleFrom(uint64_t value) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(value)); }

bool writeReply(int fd, const Reply& reply) {
    WireReply wire;
    wire.value = reply.value;
    wire.status = static_cast<uint32_t>(reply.status);
    wire.numberCount = static_cast<uint32_t>(std::min<size_t>(reply.numbers.size(), kMaxNumbers));
    std::u16string text = reply.text.value_or(std::u16string());
    text.resize(std::min<size_t>(text.size(), kMaxText));
    wire.textLength = reply.text ? static_cast<uint32_t>(text.size()) : kNoText;
    return writeAll(fd, &wire, sizeof(wire)) &&
           writeAll(fd, reply.numbers.data(), wire.numberCount * sizeof(uint64_t)) &&
           (!reply.text || writeAll(fd, text.data(), text.size() * sizeof(char16_t)));
}

Reply valueReply(uint64_t value) {
    Reply reply;
    reply.value = value;
    return reply;
}

Reply statusReply(ReplyStatus status) {
    Reply reply;
    reply.status = status;
    return reply;
}

Reply handlesReply(const std::vector<HWND>& windows) {
    Reply reply;
    for (HWND window : windows) {
        reply.numbers.push_back(handleValue(window));
    }
    return reply;
}

// The numbers of an Info answer, in this order.
enum InfoField : size_t { kParent, kOwner, kId, kStyle, kExStyle, kLeft, kTop, kRight, kBottom, kInfoFields };

Reply infoReply(HWND window) {
    RECT rect;
    getWindowRect(window, &rect);
    auto style = static_cast<DWORD>(getWindowLong(window, GWL_STYLE));
    Reply reply;
    reply.numbers.assign(kInfoFields, 0);
    reply.numbers[kParent] = (style & WS_CHILD) ? handleValue(getParent(window)) : 0;
    reply.numbers[kOwner] = handleValue(getWindow(window, GW_OWNER));
    reply.numbers[kId] = static_cast<uint64_t>(getDlgCtrlID(window));
    reply.numbers[kStyle] = style;
    reply.numbers[kExStyle] = static_cast<DWORD>(getWindowLong(window, GWL_EXSTYLE));
    reply.numbers[kLeft] = static_cast<uint64_t>(static_cast<int64_t>(rect.left));
    reply.numbers[kTop] = static_cast<uint64_t>(static_cast<int64_t>(rect.top));
    reply.numbers[kRight] = static_cast<uint64_t>(static_cast<int64_t>(rect.right));
    reply.numbers[kBottom] = static_cast<uint64_t>(static_cast<int64_t>(rect.bottom));
    return reply;
}

// A send, a show or an enable, run on the window's own thread.
Reply answerOnWindowThread(const WireRequest& request, const std::u16string& text) {
    HWND window = handleFrom(request.window);
    if (!isLocalWindow(window)) {
        return statusReply(ReplyStatus::NoWindow);
    }
    switch (static_cast<RequestKind>(request.kind)) {
    case RequestKind::Send:
        if (request.message == WM_SETTEXT) {
            return valueReply(static_cast<uint64_t>(
                sendMessage(window, WM_SETTEXT, request.wParam, reinterpret_cast<LPARAM>(text.c_str()))));
        }
        if (request.message == WM_GETTEXT) {
            size_t capacity = std::min<size_t>(request.wParam, kMaxText + 1);
            std::u16string buffer(capacity, u'\0');
            LRESULT copied =
                capacity == 0 ? 0 : sendMessage(window, WM_GETTEXT, capacity, reinterpret_cast<LPARAM>(buffer.data()));
            buffer.resize(
                std::min<size_t>(static_cast<size_t>(std::max<LRESULT>(copied, 0)), capacity ? capacity - 1 : 0));
            Reply reply = valueReply(static_cast<uint64_t>(buffer.size()));
            reply.text = buffer;
            return reply;
        }
        return valueReply(static_cast<uint64_t>(sendMessage(window, request.message, request.wParam, request.lParam)));
    case RequestKind::Show: return valueReply(showWindow(window, static_cast<int>(request.wParam)) ? 1 : 0);
    case RequestKind::Enable: return valueReply(enableWindow(window, request.wParam ? TRUE : FALSE) ? 1 : 0);
    default: return statusReply(ReplyStatus::Refused);
    }
}

// Whether `message` is the one a notification icon of `window` asked to be
// told of taps with: the screen posts it with the icon's id and the tap.
bool isIconCallback(HWND window, UINT message) {
    if (message == 0) {
        return false;
    }
    for (const auto& icon : ScreenLink::icons()) {
        if (icon.window == window && icon.callbackMessage == message) {
            return true;
        }
    }
    return false;
}

// Whether a message may be handed to another process at all; the receiver
// decides on those of the application's range by the window it reaches.
bool mayLeaveProcess(UINT message) { return message >= WM_USER || mayCrossProcesses(message); }

// Answers one request for this process's windows on the listening thread.
Reply answer(const WireRequest& request, const std::u16string* className, const std::u16string* title) {
    HWND window = handleFrom(request.window);
    switch (static_cast<RequestKind>(request.kind)) {
    case RequestKind::Find:
        return valueReply(
            handleValue(findLocalWindow(className ? className->c_str() : nullptr, title ? title->c_str() : nullptr)));
    case RequestKind::Post:
        if (!isLocalWindow(window)) {
            return statusReply(ReplyStatus::NoWindow);
        }
        if (!acceptsFromOtherProcess(plat::ui::className(window), request.message) &&
            !isIconCallback(window, request.message)) {
            return statusReply(ReplyStatus::Refused);
        }
        return valueReply(postMessage(window, request.message, request.wParam, request.lParam) ? 1 : 0);
    case RequestKind::Broadcast:
        if (!mayCrossProcesses(request.message)) {
            return statusReply(ReplyStatus::Refused);
        }
        for (HWND top : topLevelWindows()) {
            if (acceptsFromOtherProcess(plat::ui::className(top), request.message)) {
                postMessage(top, request.message, request.wParam, request.lParam);
            }
        }
        return valueReply(1);
    case RequestKind::BringToFront:
        if (!isLocalWindow(window)) {
            return statusReply(ReplyStatus::NoWindow);
        }
        setForegroundWindow(window);
        postMessage(window, WM_ACTIVATE, WA_ACTIVE, 0);
        return valueReply(1);
    case RequestKind::Exists: return valueReply(isLocalWindow(window) ? 1 : 0);
    case RequestKind::Title:
    case RequestKind::ClassName: {
        if (!isLocalWindow(window)) {
            return statusReply(ReplyStatus::NoWindow);
        }
        Reply reply;
        reply.text = static_cast<RequestKind>(request.kind) == RequestKind::Title ? storedWindowText(window)
                                                                                  : plat::ui::className(window);
        return reply;
    }
    case RequestKind::Children:
        return isLocalWindow(window) ? handlesReply(childWindows(window)) : statusReply(ReplyStatus::NoWindow);
    case RequestKind::ChildById:
        return isLocalWindow(window) ? valueReply(handleValue(getDlgItem(window, static_cast<int>(request.wParam))))
                                     : statusReply(ReplyStatus::NoWindow);
    case RequestKind::Info: return isLocalWindow(window) ? infoReply(window) : statusReply(ReplyStatus::NoWindow);
    case RequestKind::TopLevel: return handlesReply(topLevelWindows());
    case RequestKind::ScreenNotice: {
        std::function<void(uint32_t, bool)> handler;
        {
            std::lock_guard lock(g_mutex);
            handler = g_screenNoticeHandler;
        }
        if (!handler) {
            return statusReply(ReplyStatus::Refused);
        }
        handler(static_cast<uint32_t>(request.wParam), request.lParam != 0);
        return valueReply(1);
    }
    case RequestKind::ScreenInput: {
        if (!isLocalWindow(window)) {
            return statusReply(ReplyStatus::NoWindow);
        }
        // Input is queued like a post: the screen does not wait for it to be handled.
        ScreenInput input;
        input.kind = static_cast<ScreenInput::Kind>(request.message);
        input.key = static_cast<UINT>(request.wParam);
        input.point =
            POINT{static_cast<int16_t>(request.lParam & 0xFFFF), static_cast<int16_t>((request.lParam >> 16) & 0xFFFF)};
        bool queued = callOnWindowThread(window, [window, input] { deliverScreenInput(window, input); });
        return queued ? valueReply(1) : statusReply(ReplyStatus::NoWindow);
    }
    case RequestKind::Icons: {
        // Three numbers an icon (window, id, callback message); the tips one a line.
        Reply reply;
        std::u16string tips;
        for (const auto& icon : ScreenLink::icons()) {
            reply.numbers.push_back(handleValue(icon.window));
            reply.numbers.push_back(icon.id);
            reply.numbers.push_back(icon.callbackMessage);
            std::u16string tip = icon.tip;
            std::replace(tip.begin(), tip.end(), u'\n', u' ');
            tips += tip + u'\n';
        }
        reply.text = tips;
        return reply;
    }
    case RequestKind::Send:
    case RequestKind::Show:
    case RequestKind::Enable: break;  // answered on the window's thread
    }
    return statusReply(ReplyStatus::Refused);
}

bool runsOnWindowThread(RequestKind kind) {
    return kind == RequestKind::Send || kind == RequestKind::Show || kind == RequestKind::Enable;
}

// Answers one whole request of a connection; whether the connection stays
// open for the next one (the screen's notices, which a process sends every
// frame).
bool serveRequest(const std::shared_ptr<Client>& client, const wire::Request& whole) {
    const WireRequest& request = whole.header;
    auto kind = static_cast<RequestKind>(request.kind);
    if (!runsOnWindowThread(kind)) {
        return writeReply(client->fd, answer(request, whole.hasClass ? &whole.className : nullptr,
                                             whole.hasTitle ? &whole.title : nullptr)) &&
               kind == RequestKind::ScreenNotice;
    }
    HWND window = handleFrom(request.window);
    if (kind == RequestKind::Send && !carriesText(request.message) && isLocalWindow(window) &&
        !acceptsFromOtherProcess(plat::ui::className(window), request.message)) {
        writeReply(client->fd, statusReply(ReplyStatus::Refused));
        return false;
    }
    // The answer is written by the window's thread when it pumps; when that
    // thread ends first, the dropped call closes the connection.
    bool queued = isLocalWindow(window) && callOnWindowThread(window, [client, request, title = whole.title] {
                      writeReply(client->fd, answerOnWindowThread(request, title));
                  });
    if (!queued) {
        writeReply(client->fd, statusReply(ReplyStatus::NoWindow));
    }
    return false;
}

// A connection and what it has sent of its next request. Each request must
// arrive whole within kReplyTimeoutMs of its first byte (of the accept, for a
// new connection): a peer that sends slowly, or not at all, loses its
// connection and holds up no other.
struct Incoming {
    std::shared_ptr<Client> client;
    std::vector<uint8_t> bytes;
    bool kept = false;  // open between requests, with no deadline while idle
    std::chrono::steady_clock::time_point deadline;
};

enum class Progress { Waiting, Served, Closed };

// Reads what the connection has sent and answers its request once whole.
Progress readAndServe(Incoming& in) {
    uint8_t chunk[4096];
    ssize_t n = retryOnInterrupt([&] { return ::recv(in.client->fd, chunk, sizeof chunk, MSG_DONTWAIT); });
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
        return Progress::Closed;
    }
    if (n > 0) {
        if (in.bytes.empty() && in.kept) {
            in.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyTimeoutMs);
        }
        in.bytes.insert(in.bytes.end(), chunk, chunk + n);
    }
    Progress progress = Progress::Waiting;
    for (;;) {
        wire::Request request;
        size_t used = 0;
        switch (wire::parseRequest(in.bytes, request, used)) {
        case wire::ParseState::NeedMore: return progress;
        case wire::ParseState::Refused: return Progress::Closed;
        case wire::ParseState::Complete: break;
        }
        in.bytes.erase(in.bytes.begin(), in.bytes.begin() + static_cast<ptrdiff_t>(used));
        if (!serveRequest(in.client, request)) {
            return Progress::Closed;
        }
        in.kept = true;
        in.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyTimeoutMs);
        progress = Progress::Served;
    }
}

void serve(Listener* listener) {
    using Clock = std::chrono::steady_clock;
    std::vector<Incoming> connections;  // oldest first; closed when this thread ends
    std::vector<pollfd> fds;
    for (;;) {
        const auto now = Clock::now();
        int timeoutMs = -1;
        for (const Incoming& in : connections) {
            if (!in.kept || !in.bytes.empty()) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(in.deadline - now).count();
                int ms = static_cast<int>(std::max<decltype(left)>(left, 0) + 1);
                timeoutMs = timeoutMs < 0 ? ms : std::min(timeoutMs, ms);
            }
        }
        fds.assign({{listener->socket, POLLIN, 0}, {listener->wakeRead, POLLIN, 0}});
        for (const Incoming& in : connections) {
            fds.push_back({in.client->fd, POLLIN, 0});
        }
        if (pollRetrying(fds.data(), fds.size(), timeoutMs) < 0) {
            return;
        }
        if (fds[1].revents) {
            return;
        }
        std::vector<Incoming> still;
        const auto after = Clock::now();
        for (size_t i = 0; i < connections.size(); ++i) {
            Incoming& in = connections[i];
            Progress progress = fds[i + 2].revents ? readAndServe(in) : Progress::Waiting;
            bool waiting = !in.kept || !in.bytes.empty();
            if (progress == Progress::Closed || (progress == Progress::Waiting && waiting && after >= in.deadline)) {
                continue;  // closed, refused, or too slow: the connection goes
            }
            still.push_back(std::move(in));
        }
        connections = std::move(still);
        if (!(fds[0].revents & POLLIN)) {
            continue;
        }
        int fd = ::accept4(listener->socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // An answer that the peer does not read within the bound is dropped.
        timeval sendLimit{kReplyTimeoutMs / 1000, (kReplyTimeoutMs % 1000) * 1000};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
        size_t kept = 0;
        size_t pending = 0;
        for (const Incoming& in : connections) {
            (in.kept && in.bytes.empty() ? kept : pending) += 1;
        }
        auto oldest = [&](bool keptOnes) {
            return std::find_if(connections.begin(), connections.end(),
                                [&](const Incoming& in) { return (in.kept && in.bytes.empty()) == keptOnes; });
        };
        if (kept >= kMaxKeptConnections) {
            connections.erase(oldest(true));
        }
        if (pending >= kMaxPendingConnections) {
            connections.erase(oldest(false));
        }
        Incoming in;
        in.client = std::make_shared<Client>(fd);
        in.deadline = Clock::now() + std::chrono::milliseconds(kReplyTimeoutMs);
        connections.push_back(std::move(in));
    }
}

enum class AskFailure { Unreachable, TimedOut };

// Waits until `fd` can be read, at most `timeoutMs`; with `serveOwnQueue`
// the calling thread answers what other threads and processes send to its
// windows meanwhile.
bool waitReadable(int fd, int timeoutMs, bool serveOwnQueue) {
    // Measured on the clock, not by adding up slices: answering the queue
    // and a loaded machine make each slice take longer than asked.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        int leftMs = static_cast<int>(std::max<int64_t>(left.count(), 0));
        int slice = serveOwnQueue ? std::min(kWaitSliceMs, leftMs) : leftMs;
        pollfd p{fd, POLLIN, 0};
        int ready = pollRetrying(&p, 1, slice);
        if (ready > 0) {
            return true;
        }
        if (ready < 0 || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        if (serveOwnQueue) {
            MessageQueue::current()->deliverSentMessages();
        }
    }
}

// Connects to the directory socket of process `pid`; the connection's
// descriptor (the caller closes it), -1 when it cannot be reached.
int connectTo(uint32_t pid) {
    fs::path path = socketPathOf(pid);
    sockaddr_un address;
    int dirFd = -1;
    if (pid == 0 || !makeAddress(path, address, dirFd)) {
        return -1;
    }
    // Non-blocking while it connects: a process whose listener is stuck
    // with its queue of waiting connections full makes connect() wait for
    // ever otherwise. It is tried again until the answer's bound.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        if (dirFd >= 0) {
            ::close(dirFd);
        }
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyTimeoutMs);
    bool connected = false;
    int connectError = 0;
    for (;;) {
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        connectError = errno;
        if (connected || connectError != EAGAIN || std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitSliceMs));
    }
    if (dirFd >= 0) {
        ::close(dirFd);
    }
    if (connected) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    if (!connected) {
        ::close(fd);
        // A process that is gone leaves its socket behind: clear it away.
        if ((connectError == ECONNREFUSED || connectError == ENOENT) && ::kill(static_cast<pid_t>(pid), 0) != 0 &&
            errno == ESRCH) {
            std::error_code ec;
            fs::remove(path, ec);
        }
        return -1;
    }
    return fd;
}

// Sends one request over connection `fd`; false when it could not be written.
bool sendRequest(int fd, const WireRequest& request, const char16_t* className, const char16_t* title) {
    WireRequest wire = request;
    std::u16string classText = className ? className : u"";
    std::u16string titleText = title ? title : u"";
    wire.classLength = className ? static_cast<uint32_t>(std::min<size_t>(classText.size(), kMaxText)) : kNoText;
    wire.titleLength = title ? static_cast<uint32_t>(std::min<size_t>(titleText.size(), kMaxText)) : kNoText;
    bool sent = writeAll(fd, &wire, sizeof(wire));
    if (sent && className) {
        sent = writeAll(fd, classText.data(), wire.classLength * sizeof(char16_t));
    }
    if (sent && title) {
        sent = writeAll(fd, titleText.data(), wire.titleLength * sizeof(char16_t));
    }
    return sent;
}

// Reads the answer to the request sent over connection `fd`; nullopt when the
// connection failed or no answer came within `waitMs` (`failure` says which).
std::optional<Reply> receiveReply(int fd, AskFailure* failure, int waitMs, bool serveOwnQueue) {
    if (!waitReadable(fd, waitMs, serveOwnQueue)) {
        if (failure) {
            *failure = AskFailure::TimedOut;
        }
        return std::nullopt;
    }
    WireReply header;
    if (!readAll(fd, &header, sizeof(header)) || header.numberCount > kMaxNumbers ||
        (header.textLength != kNoText && header.textLength > kMaxText)) {
        return std::nullopt;
    }
    Reply reply;
    reply.value = header.value;
    reply.status = static_cast<ReplyStatus>(header.status);
    reply.numbers.resize(header.numberCount);
    if (header.numberCount > 0 && !readAll(fd, reply.numbers.data(), header.numberCount * sizeof(uint64_t))) {
        return std::nullopt;
    }
    bool hasText = false;
    std::u16string text;
    if (!readText(fd, header.textLength, text, hasText)) {
        return std::nullopt;
    }
    if (hasText) {
        reply.text = std::move(text);
    }
    return reply;
}

// Sends one request over connection `fd` and reads its answer; nullopt when
// the connection failed or no answer came within `waitMs` (`failure` says which).
std::optional<Reply> exchange(int fd, const WireRequest& request, const char16_t* className, const char16_t* title,
                              AskFailure* failure, int waitMs, bool serveOwnQueue) {
    if (!sendRequest(fd, request, className, title)) {
        return std::nullopt;
    }
    return receiveReply(fd, failure, waitMs, serveOwnQueue);
}

// Sends one request to process `pid` over a connection of its own and reads
// its answer; the failure when there is none. `waitMs` bounds the wait for the answer.
std::optional<Reply> ask(uint32_t pid, const WireRequest& request, const char16_t* className, const char16_t* title,
                         AskFailure* failure = nullptr, int waitMs = kReplyTimeoutMs, bool serveOwnQueue = false) {
    if (failure) {
        *failure = AskFailure::Unreachable;
    }
    int fd = connectTo(pid);
    if (fd < 0) {
        return std::nullopt;
    }
    Client connection(fd);
    return exchange(fd, request, className, title, failure, waitMs, serveOwnQueue);
}

// The connection over which this process tells the screen about its frames,
// kept open from one notice to the next: a program that paints often sends
// one notice a frame. `mutex` guards it (any thread that publishes frames).
struct ScreenNoticeLink {
    std::mutex mutex;
    std::string path;  // the screen's socket the connection goes to
    int fd = -1;

    void close() {
        if (fd >= 0) {
            ::close(fd);
        }
        fd = -1;
        path.clear();
    }
};

ScreenNoticeLink& screenNoticeLink() {
    static auto* link = new ScreenNoticeLink();
    return *link;
}

// Asks the process owning `window` about it; nullopt (last error 1400) when
// it cannot be reached or the window is gone.
std::optional<Reply> askAbout(HWND window, RequestKind kind, WPARAM wParam = 0) {
    WireRequest request;
    request.kind = static_cast<uint32_t>(kind);
    request.window = handleValue(window);
    request.wParam = wParam;
    auto reply = ask(WindowDirectory::ownerProcess(window), request, nullptr, nullptr);
    if (!reply || reply->status != ReplyStatus::Done) {
        setLastError(kErrInvalidWindowHandle);
        return std::nullopt;
    }
    return reply;
}

std::vector<HWND> handlesOf(const Reply& reply) {
    std::vector<HWND> windows;
    for (uint64_t value : reply.numbers) {
        windows.push_back(handleFrom(value));
    }
    return windows;
}

// Process ids of the other processes that publish windows.
std::vector<uint32_t> otherProcesses() {
    std::vector<uint32_t> pids;
    std::error_code ec;
    auto self = static_cast<uint32_t>(::getpid());
    for (const auto& entry : fs::directory_iterator(directory(), ec)) {
        auto name = entry.path().filename().string();
        if (entry.path().extension() != ".sock") {
            continue;
        }
        char* end = nullptr;
        unsigned long pid = std::strtoul(name.c_str(), &end, 10);
        if (end && std::string(end) == ".sock" && pid != 0 && pid != self) {
            pids.push_back(static_cast<uint32_t>(pid));
        }
    }
    return pids;
}

void stopListener(Listener* listener) {
    if (!listener) {
        return;
    }
    if (listener->wakeWrite >= 0) {
        char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(listener->wakeWrite, &byte, 1);
    }
    if (listener->thread.joinable()) {
        listener->thread.join();
    }
    for (int fd : {listener->socket, listener->wakeRead, listener->wakeWrite}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    std::error_code ec;
    fs::remove(listener->path, ec);
    delete listener;
}

}  // namespace

void WindowDirectory::publish() {
    std::lock_guard lock(g_mutex);
    if (!g_hooksInstalled) {
        g_hooksInstalled = true;
        DeviceRoot::addResetHook([] { WindowDirectory::withdraw(); });
        std::atexit([] { WindowDirectory::withdraw(); });
    }
    if (g_listener) {
        return;
    }
    auto listener = std::make_unique<Listener>();
    listener->path = socketPathOf(static_cast<uint32_t>(::getpid()));
    std::error_code ec;
    fs::remove(listener->path, ec);
    sockaddr_un address;
    int dirFd = -1;
    if (!makeAddress(listener->path, address, dirFd)) {
        return;
    }
    listener->socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool bound = listener->socket >= 0 &&
                 ::bind(listener->socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                 ::listen(listener->socket, 16) == 0;
    if (dirFd >= 0) {
        ::close(dirFd);
    }
    int pipeFds[2];
    if (!bound || ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        if (listener->socket >= 0) {
            ::close(listener->socket);
        }
        return;
    }
    listener->wakeRead = pipeFds[0];
    listener->wakeWrite = pipeFds[1];
    Listener* raw = listener.release();
    raw->thread = std::thread([raw] { serve(raw); });
    g_listener = raw;
}

void WindowDirectory::withdraw() {
    Listener* listener = nullptr;
    {
        std::lock_guard lock(g_mutex);
        listener = g_listener;
        g_listener = nullptr;
    }
    stopListener(listener);
}

HWND WindowDirectory::findForeign(const char16_t* className, const char16_t* title) {
    return ForeignSearch(className, title).found();
}

WindowDirectory::ForeignSearch::ForeignSearch(const char16_t* className, const char16_t* title) {
    WireRequest request;
    request.kind = static_cast<uint32_t>(RequestKind::Find);
    for (uint32_t pid : otherProcesses()) {
        const int fd = connectTo(pid);
        if (fd < 0) {
            continue;
        }
        if (!sendRequest(fd, request, className, title)) {
            ::close(fd);
            continue;
        }
        asked_.push_back(fd);
    }
}

WindowDirectory::ForeignSearch::~ForeignSearch() { closeAll(); }

void WindowDirectory::ForeignSearch::closeAll() {
    for (int fd : asked_) {
        ::close(fd);
    }
    asked_.clear();
}

HWND WindowDirectory::ForeignSearch::found() {
    if (!found_) {
        found_ = nullptr;
        for (int fd : asked_) {
            auto reply = receiveReply(fd, nullptr, kReplyTimeoutMs, false);
            if (reply && reply->value) {
                found_ = handleFrom(reply->value);
                break;
            }
        }
        closeAll();
    }
    return *found_;
}

bool WindowDirectory::postForeign(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!mayLeaveProcess(message)) {
        setLastError(kErrMessageSyncOnly);
        return false;
    }
    WireRequest request;
    request.kind = static_cast<uint32_t>(RequestKind::Post);
    request.window = handleValue(window);
    request.message = message;
    request.wParam = wParam;
    request.lParam = lParam;
    auto reply = ask(ownerProcess(window), request, nullptr, nullptr);
    if (!reply || reply->status != ReplyStatus::Done) {
        setLastError(reply && reply->status == ReplyStatus::Refused ? kErrMessageSyncOnly : kErrInvalidWindowHandle);
        return false;
    }
    return reply->value != 0;
}

LRESULT WindowDirectory::sendForeign(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!mayLeaveProcess(message) && !carriesText(message)) {
        setLastError(kErrMessageSyncOnly);
        return 0;
    }
    WireRequest request;
    request.kind = static_cast<uint32_t>(RequestKind::Send);
    request.window = handleValue(window);
    request.message = message;
    request.wParam = wParam;
    request.lParam = carriesText(message) ? 0 : lParam;
    const char16_t* text = nullptr;
    if (message == WM_SETTEXT) {
        text = lParam ? reinterpret_cast<const char16_t*>(lParam) : u"";
    }
    AskFailure failure = AskFailure::Unreachable;
    auto reply = ask(ownerProcess(window), request, nullptr, text, &failure, kSendTimeoutMs, true);
    if (!reply) {
        setLastError(failure == AskFailure::TimedOut ? kErrTimeout : kErrInvalidWindowHandle);
        return 0;
    }
    if (reply->status != ReplyStatus::Done) {
        setLastError(reply->status == ReplyStatus::Refused ? kErrMessageSyncOnly : kErrInvalidWindowHandle);
        return 0;
    }
    if (message == WM_GETTEXT) {
        return copyTextForGetText(reply->text.value_or(std::u16string()), wParam, lParam);
    }
    return static_cast<LRESULT>(reply->value);
}

void WindowDirectory::broadcastForeign(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!mayCrossProcesses(message)) {
        return;
    }
    WireRequest request;
    request.kind = static_cast<uint32_t>(RequestKind::Broadcast);
    request.message = message;
    request.wParam = wParam;
    request.lParam = lParam;
    for (uint32_t pid : otherProcesses()) {
        ask(pid, request, nullptr, nullptr);
    }
}

bool WindowDirectory::bringForeignToFront(HWND window) {
    auto reply = askAbout(window, RequestKind::BringToFront);
    return reply && reply->value;
}

bool WindowDirectory::foreignWindowExists(HWND window) {
    WireRequest request;
    request.kind = static_cast<uint32_t>(RequestKind::Exists);
    request.window = handleValue(window);
    auto reply = ask(ownerProcess(window), request, nullptr, nullptr);
    return reply && reply->value;
}

std::u16string WindowDirectory::foreignText(HWND window) {
    auto reply = askAbout(window, RequestKind::Title);
    return reply ? reply->text.value_or(std::u16string()) : std::u16string();
}

std::u16string WindowDirectory::foreignClassName(HWND window) {
    auto reply = askAbout(window, RequestKind::ClassName);
    return reply ? reply->text.value_or(std::u16string()) : std::u16string();
}

std::optional<ForeignWindowInfo> WindowDirectory::foreignInfo(HWND window) {
    auto reply = askAbout(window, RequestKind::Info);
    if (!reply || reply->numbers.size() != kInfoFields) {
        return std::nullopt;
    }
    const auto& n = reply->numbers;
    ForeignWindowInfo info;
    info.parent = handleFrom(n[kParent]);
    info.owner = handleFrom(n[kOwner]);
    info.id = static_cast<int>(n[kId]);
    info.style = static_cast<DWORD>(n[kStyle]);
    info.exStyle = static_cast<DWORD>(n[kExStyle]);
    info.rect =
        RECT{static_cast<LONG>(static_cast<int64_t>(n[kLeft])), static_cast<LONG>(static_cast<int64_t>(n[kTop])),
             static_cast<LONG>(static_cast<int64_t>(n[kRight])), static_cast<LONG>(static_cast<int64_t>(n[kBottom]))};
    return info;
}

std::vector<HWND> WindowDirectory::foreignChildren(HWND window) {
    auto reply = askAbout(window, RequestKind::Children);
    return reply ? handlesOf(*reply) : std::vector<HWND>();
}

HWND WindowDirectory::foreignChildById(HWND window, int id) {
    auto reply = askAbout(window, RequestKind::ChildById, static_cast<WPARAM>(static_cast<uint32_t>(id)));
    return reply ? handleFrom(reply->value) : nullptr;
}

std::vector<HWND> WindowDirectory::foreignTopLevel(uint32_t pid) {
    WireRequest request;
    request.kind = static_cast<uint32_t>(RequestKind::TopLevel);
    auto reply = ask(pid, request, nullptr, nullptr);
    return reply && reply->status == ReplyStatus::Done ? handlesOf(*reply) : std::vector<HWND>();
}

std::vector<HWND> WindowDirectory::foreignTopLevel() {
    std::vector<HWND> windows;
    for (uint32_t pid : otherProcesses()) {
        auto theirs = foreignTopLevel(pid);
        windows.insert(windows.end(), theirs.begin(), theirs.end());
    }
    return windows;
}

std::optional<bool> WindowDirectory::showForeign(HWND window, int command) {
    WireRequest request;
    request.kind = static_cast<uint32_t>(RequestKind::Show);
    request.window = handleValue(window);
    request.wParam = static_cast<WPARAM>(static_cast<uint32_t>(command));
    AskFailure failure = AskFailure::Unreachable;
    auto reply = ask(ownerProcess(window), request, nullptr, nullptr, &failure, kSendTimeoutMs, true);
    if (!reply || reply->status != ReplyStatus::Done) {
        setLastError(!reply && failure == AskFailure::TimedOut ? kErrTimeout : kErrInvalidWindowHandle);
        return std::nullopt;
    }
    return reply->value != 0;
}

std::optional<bool> WindowDirectory::enableForeign(HWND window, bool enable) {
    WireRequest request;
    request.kind = static_cast<uint32_t>(RequestKind::Enable);
    request.window = handleValue(window);
    request.wParam = enable ? 1 : 0;
    AskFailure failure = AskFailure::Unreachable;
    auto reply = ask(ownerProcess(window), request, nullptr, nullptr, &failure, kSendTimeoutMs, true);
    if (!reply || reply->status != ReplyStatus::Done) {
        setLastError(!reply && failure == AskFailure::TimedOut ? kErrTimeout : kErrInvalidWindowHandle);
        return std::nullopt;
    }
    return reply->value != 0;
}

bool WindowDirectory::tellScreen(uint32_t screenPid, bool layout) {
    WireRequest request;
    request.kind = static_cast<uint32_t>(RequestKind::ScreenNotice);
    request.wParam = static_cast<uint32_t>(::getpid());
    request.lParam = layout ? 1 : 0;
    ScreenNoticeLink& link = screenNoticeLink();
    std::lock_guard lock(link.mutex);
    const std::string path = socketPathOf(screenPid).string();
    if (link.path != path) {
        link.close();
    }
    // A kept connection may have been closed by the screen (or by a screen
    // that has gone) since the last notice: then once more over a new one.
    for (;;) {
        const bool fresh = link.fd < 0;
        if (fresh) {
            link.fd = connectTo(screenPid);
            if (link.fd < 0) {
                return false;
            }
            link.path = path;
        }
        auto reply = exchange(link.fd, request, nullptr, nullptr, nullptr, kReplyTimeoutMs, false);
        if (reply) {
            return reply->status == ReplyStatus::Done;
        }
        link.close();
        if (fresh) {
            return false;
        }
    }
}

void WindowDirectory::setScreenNoticeHandler(std::function<void(uint32_t pid, bool layout)> handler) {
    std::lock_guard lock(g_mutex);
    g_screenNoticeHandler = std::move(handler);
}

bool WindowDirectory::sendScreenInput(HWND topLevel, const ScreenInput& input) {
    WireRequest request;
    request.kind = static_cast<uint32_t>(RequestKind::ScreenInput);
    request.window = handleValue(topLevel);
    request.message = static_cast<uint32_t>(input.kind);
    request.wParam = input.key;
    request.lParam = static_cast<LPARAM>(static_cast<uint16_t>(static_cast<int16_t>(input.point.x))) |
                     (static_cast<LPARAM>(static_cast<uint16_t>(static_cast<int16_t>(input.point.y))) << 16);
    auto reply = ask(ownerProcess(topLevel), request, nullptr, nullptr);
    return reply && reply->status == ReplyStatus::Done && reply->value;
}

std::vector<ScreenIcon> WindowDirectory::foreignIcons(uint32_t pid) {
    WireRequest request;
    request.kind = static_cast<uint32_t>(RequestKind::Icons);
    auto reply = ask(pid, request, nullptr, nullptr);
    std::vector<ScreenIcon> icons;
    if (!reply || reply->status != ReplyStatus::Done || reply->numbers.size() % 3 != 0) {
        return icons;
    }
    std::u16string tips = reply->text.value_or(std::u16string());
    size_t start = 0;
    for (size_t i = 0; i + 2 < reply->numbers.size(); i += 3) {
        ScreenIcon icon;
        icon.window = handleFrom(reply->numbers[i]);
        icon.id = static_cast<UINT>(reply->numbers[i + 1]);
        icon.callbackMessage = static_cast<UINT>(reply->numbers[i + 2]);
        size_t end = tips.find(u'\n', start);
        if (end != std::u16string::npos) {
            icon.tip = tips.substr(start, end - start);
            start = end + 1;
        }
        icons.push_back(std::move(icon));
    }
    return icons;
}

std::vector<uint32_t> WindowDirectory::otherProcessIds() { return otherProcesses(); }

bool WindowDirectory::processAnswers(uint32_t pid) {
    WireRequest request;
    request.kind = static_cast<uint32_t>(RequestKind::Exists);
    return ask(pid, request, nullptr, nullptr).has_value();
}

namespace {

// The handle value the device's foreground record holds; nullopt when there
// is none or it cannot be read. The record is a symbolic link whose target is
// the value: a link keeps its few bytes in the file system's own records, so
// replacing it waits for no data to be written, where replacing a file makes
// the file system write the new file's data first.
std::optional<uint64_t> storedForeground(const fs::path& dir) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(dir / "foreground", ec);
    if (ec) {
        return std::nullopt;
    }
    const std::string text = target.native();
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

void WindowDirectory::setForeground(HWND window) {
    fs::path dir = directory();
    // Writing the same window again changes nothing, and replacing the file
    // makes the file system wait for the writes of the one it replaces.
    if (storedForeground(dir) == handleValue(window)) {
        return;
    }
    fs::path temporary = dir / ("foreground." + std::to_string(::getpid()) + ".tmp");
    const std::string value = std::to_string(handleValue(window));
    std::error_code ec;
    fs::create_symlink(value, temporary, ec);
    if (ec == std::errc::file_exists) {
        // Left by a process that ended between the two steps.
        fs::remove(temporary, ec);
        fs::create_symlink(value, temporary, ec);
    }
    if (!ec) {
        fs::rename(temporary, dir / "foreground", ec);
    }
}

HWND WindowDirectory::foreground() {
    std::optional<uint64_t> value = storedForeground(directory());
    if (!value) {
        return nullptr;
    }
    HWND window = handleFrom(*value);
    return isWindow(window) ? window : nullptr;
}

uint32_t WindowDirectory::ownerProcess(HWND window) { return static_cast<uint32_t>(handleValue(window) >> 24); }

}  // namespace plat::ui
