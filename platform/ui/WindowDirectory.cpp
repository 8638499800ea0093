#include "platform/ui/WindowDirectory.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Error.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowMessages.h"

namespace plat::ui {

namespace {

namespace fs = std::filesystem;

enum class RequestKind : uint32_t { Find = 1, Post = 2, BringToFront = 3, Exists = 4, Broadcast = 5, Title = 6, ClassName = 7 };

constexpr uint32_t kNoText = 0xFFFFFFFF;
constexpr uint32_t kMaxText = 1024;  // longer class names or titles are refused
constexpr int kReplyTimeoutMs = 2000;
constexpr DWORD kErrMessageSyncOnly = 1159;  // the message's parameters cannot leave the process

struct WireRequest {
    uint32_t kind = 0;
    uint32_t message = 0;
    uint64_t window = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    uint32_t classLength = kNoText;
    uint32_t titleLength = kNoText;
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

// Whether a message can travel to another process. Its parameters arrive as
// plain numbers there, so system messages whose parameters point at memory
// (texts, records) never cross; the application's own messages (WM_USER and
// above) and the system's messages of plain values do.
bool crossesProcesses(UINT message) {
    if (message >= WM_USER) {
        return true;
    }
    switch (message) {
    case WM_NULL:
    case WM_MOVE:
    case WM_SIZE:
    case WM_ACTIVATE:
    case WM_ENABLE:
    case WM_CLOSE:
    case WM_QUIT:
    case WM_SHOWWINDOW:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_TIMER:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
        return true;
    default:
        return false;
    }
}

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
        if (::poll(&p, 1, kReplyTimeoutMs) <= 0) {
            return false;
        }
        ssize_t n = ::read(fd, bytes, size);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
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

// Answers one request for this process's windows.
uint64_t answer(const WireRequest& request, const std::u16string* className, const std::u16string* title) {
    HWND window = handleFrom(request.window);
    switch (static_cast<RequestKind>(request.kind)) {
    case RequestKind::Find:
        return handleValue(findLocalWindow(className ? className->c_str() : nullptr, title ? title->c_str() : nullptr));
    case RequestKind::Post:
        if (isForeignWindow(window) || !crossesProcesses(request.message)) {
            return 0;
        }
        return postMessage(window, request.message, request.wParam, request.lParam) ? 1 : 0;
    case RequestKind::Broadcast:
        if (!crossesProcesses(request.message)) {
            return 0;
        }
        for (HWND top : topLevelWindows()) {
            postMessage(top, request.message, request.wParam, request.lParam);
        }
        return 1;
    case RequestKind::BringToFront:
        if (isForeignWindow(window) || !isWindow(window)) {
            return 0;
        }
        setForegroundWindow(window);
        postMessage(window, WM_ACTIVATE, WA_ACTIVE, 0);
        return 1;
    case RequestKind::Exists:
        return !isForeignWindow(window) && isWindow(window) ? 1 : 0;
    case RequestKind::Title:
    case RequestKind::ClassName:
        break;  // answered with a text by serve()
    }
    return 0;
}

void serve(Listener* listener) {
    for (;;) {
        pollfd fds[2] = {{listener->socket, POLLIN, 0}, {listener->wakeRead, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[1].revents) {
            return;
        }
        if (!(fds[0].revents & POLLIN)) {
            continue;
        }
        int client = ::accept4(listener->socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        WireRequest request;
        std::u16string className, title;
        bool hasClass = false, hasTitle = false;
        if (readAll(client, &request, sizeof(request)) && readText(client, request.classLength, className, hasClass) &&
            readText(client, request.titleLength, title, hasTitle)) {
            auto kind = static_cast<RequestKind>(request.kind);
            if (kind == RequestKind::Title || kind == RequestKind::ClassName) {
                HWND window = handleFrom(request.window);
                std::u16string text;
                if (!isForeignWindow(window) && isWindow(window)) {
                    text = kind == RequestKind::Title ? storedWindowText(window) : plat::ui::className(window);
                }
                text.resize(std::min<size_t>(text.size(), kMaxText));
                uint64_t length = text.size();
                if (writeAll(client, &length, sizeof(length))) {
                    writeAll(client, text.data(), text.size() * sizeof(char16_t));
                }
            } else {
                uint64_t reply = answer(request, hasClass ? &className : nullptr, hasTitle ? &title : nullptr);
                writeAll(client, &reply, sizeof(reply));
            }
        }
        ::close(client);
    }
}

// Sends one request to process `pid`; nullopt when it cannot be reached.
std::optional<uint64_t> ask(uint32_t pid, const WireRequest& request, const char16_t* className, const char16_t* title) {
    fs::path path = socketPathOf(pid);
    sockaddr_un address;
    int dirFd = -1;
    if (!makeAddress(path, address, dirFd)) {
        return std::nullopt;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (dirFd >= 0) {
            ::close(dirFd);
        }
        return std::nullopt;
    }
    bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    int connectError = errno;
    if (dirFd >= 0) {
        ::close(dirFd);
    }
    if (!connected) {
        ::close(fd);
        // A process that is gone leaves its socket behind: clear it away.
        if ((connectError == ECONNREFUSED || connectError == ENOENT) && ::kill(static_cast<pid_t>(pid), 0) != 0 &&
            errno == ESRCH) {
            std::error_code ec;
            fs::remove(path, ec);
        }
        return std::nullopt;
    }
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
    uint64_t reply = 0;
    bool answered = sent && readAll(fd, &reply, sizeof(reply));
    ::close(fd);
    if (!answered) {
        return std::nullopt;
    }
    return reply;
}

// Asks process `pid` for a text about one of its windows.
std::optional<std::u16string> askText(uint32_t pid, RequestKind kind, HWND window) {
    fs::path path = socketPathOf(pid);
    sockaddr_un address;
    int dirFd = -1;
    if (!makeAddress(path, address, dirFd)) {
        return std::nullopt;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    if (dirFd >= 0) {
        ::close(dirFd);
    }
    std::optional<std::u16string> result;
    WireRequest request;
    request.kind = static_cast<uint32_t>(kind);
    request.window = handleValue(window);
    uint64_t length = 0;
    if (connected && writeAll(fd, &request, sizeof(request)) && readAll(fd, &length, sizeof(length)) && length <= kMaxText) {
        std::u16string text(static_cast<size_t>(length), u'\0');
        if (length == 0 || readAll(fd, text.data(), text.size() * sizeof(char16_t))) {
            result = text;
        }
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return result;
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
    WireRequest request;
    request.kind = static_cast<uint32_t>(RequestKind::Find);
    for (uint32_t pid : otherProcesses()) {
        auto reply = ask(pid, request, className, title);
        if (reply && *reply) {
            return handleFrom(*reply);
        }
    }
    return nullptr;
}

bool WindowDirectory::postForeign(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!crossesProcesses(message)) {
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
    return reply && *reply;
}

void WindowDirectory::broadcastForeign(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!crossesProcesses(message)) {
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
    WireRequest request;
    request.kind = static_cast<uint32_t>(RequestKind::BringToFront);
    request.window = handleValue(window);
    auto reply = ask(ownerProcess(window), request, nullptr, nullptr);
    return reply && *reply;
}

bool WindowDirectory::foreignWindowExists(HWND window) {
    WireRequest request;
    request.kind = static_cast<uint32_t>(RequestKind::Exists);
    request.window = handleValue(window);
    auto reply = ask(ownerProcess(window), request, nullptr, nullptr);
    return reply && *reply;
}

std::u16string WindowDirectory::foreignText(HWND window) {
    return askText(ownerProcess(window), RequestKind::Title, window).value_or(std::u16string());
}

std::u16string WindowDirectory::foreignClassName(HWND window) {
    return askText(ownerProcess(window), RequestKind::ClassName, window).value_or(std::u16string());
}

void WindowDirectory::setForeground(HWND window) {
    fs::path dir = directory();
    fs::path temporary = dir / ("foreground." + std::to_string(::getpid()) + ".tmp");
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << handleValue(window) << "\n";
    }
    std::error_code ec;
    fs::rename(temporary, dir / "foreground", ec);
}

HWND WindowDirectory::foreground() {
    std::ifstream in(directory() / "foreground");
    uint64_t value = 0;
    if (!(in >> value)) {
        return nullptr;
    }
    HWND window = handleFrom(value);
    return isWindow(window) ? window : nullptr;
}

uint32_t WindowDirectory::ownerProcess(HWND window) { return static_cast<uint32_t>(handleValue(window) >> 24); }

}  // namespace plat::ui
