/*
 * Starts programs by device path and tracks their end. start() looks first in the table of fakes,
 * then for an executable in the bin folder, and returns a ChildProcess backed by either a future
 * or a process id. wait() handles both kinds and stores the result in exitCode_, which marks the
 * child as collected for later waits and for the destructor. run() combines start() with an
 * unbounded wait.
 */
#include "platform/process/ProcessLauncher.h"

#include "platform/io/RetryOnInterrupt.h"
#include "platform/process/BinFolder.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "platform/Error.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/text/WideText.h"

extern char** environ;

namespace plat {

namespace {

// Guards the table of fakes, whose keys are lower-cased device paths.
std::mutex g_mutex;
std::map<std::u16string, ProcessLauncher::FakeProgram>& fakes() {
    static auto* table = new std::map<std::u16string, ProcessLauncher::FakeProgram>();
    return *table;
}

// "\windows\tmail.exe" -> "tmail"
std::u16string programName(std::u16string_view devicePath) {
    size_t slash = devicePath.find_last_of(u"\\/");
    std::u16string_view name = slash == std::u16string_view::npos ? devicePath : devicePath.substr(slash + 1);
    // The size test keeps a file called just ".exe" from being reduced to an empty name.
    if (name.size() > 4 && wideEqualsNoCase(name.substr(name.size() - 4), u".exe")) {
        name.remove_suffix(4);
    }
    return std::u16string(name);
}

}  // namespace

ChildProcess::~ChildProcess() {
    if (fake_.valid()) {
        fake_.wait();
        return;
    }
    // pid_ is 0 when no process was started. Once exitCode_ is set the child has been reaped, and
    // its pid may since have been reused, so it must not be waited for again.
    if (pid_ == 0 || exitCode_) {
        return;
    }
    // The program runs on without its handle, as on the device; its end is
    // still collected, so that it does not stay behind as a zombie that
    // liveness checks take for a running process.
    const pid_t pid = pid_;
    // A result of 0 means the child is still running; only then is a thread needed to collect it
    // later.
    if (retryOnInterrupt([&] { return ::waitpid(pid, nullptr, WNOHANG); }) == 0) {
        std::thread([pid] { retryOnInterrupt([&] { return ::waitpid(pid, nullptr, 0); }); }).detach();
    }
}

bool ChildProcess::wait(int64_t timeoutMs) {
    if (exitCode_) {
        return true;
    }
    if (fake_.valid()) {
        if (timeoutMs >= 0 && fake_.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready) {
            return false;
        }
        // get() may be called only once and leaves the future invalid, so the result is kept for
        // later calls.
        exitCode_ = fake_.get();
        return true;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<int64_t>(timeoutMs, 0));
    for (;;) {
        int status = 0;
        // A negative timeout blocks inside waitpid; otherwise WNOHANG returns 0 while the child
        // runs, and the loop polls every 2 ms until the deadline.
        pid_t done = retryOnInterrupt([&] { return ::waitpid(pid_, &status, timeoutMs < 0 ? 0 : WNOHANG); });
        if (done == pid_) {
            // An exit with status 3 gives 3; death by signal 9 gives 128 + 9 = 137.
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        }
        if (done < 0) {
            return false;
        }
        if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        if (timeoutMs >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
}

std::optional<std::filesystem::path> ProcessLauncher::hostBinaryFor(std::u16string_view devicePath) {
    std::u16string name = programName(devicePath);
    if (name.empty()) {
        return std::nullopt;
    }
    std::error_code ec;
    // With the error code overload a missing folder yields an empty iteration, and so nullopt,
    // instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(binFolder(), ec)) {
        if (entry.is_regular_file(ec) && wideEqualsNoCase(utf8ToWide(entry.path().filename().string()), name) &&
            ::access(entry.path().c_str(), X_OK) == 0) {
            return entry.path();
        }
    }
    return std::nullopt;
}

std::unique_ptr<ChildProcess> ProcessLauncher::start(std::u16string_view devicePath,
                                                     const std::vector<std::u16string>& arguments) {
    FakeProgram fake;
    bool faked = false;
    {
        std::lock_guard lock(g_mutex);
        auto it = fakes().find(wideToLower(devicePath));
        if (it != fakes().end()) {
            // The fake is copied out so that it runs without the lock and may itself call start().
            fake = it->second;
            faked = true;
        }
    }
    std::unique_ptr<ChildProcess> child(new ChildProcess());
    // A registered but empty fake must fail here, or the search below could start a real binary.
    if (faked && !fake) {
        setLastError(kErrFileNotFound);
        return nullptr;
    }
    if (fake) {
        // The async policy forces a thread of its own; a deferred task would never report ready to
        // wait_for(). The arguments are copied because the caller's vector may be gone before the
        // fake ends.
        child->fake_ = std::async(std::launch::async, [fake, arguments] { return fake(arguments); });
        return child;
    }
    auto binary = hostBinaryFor(devicePath);
    if (!binary) {
        setLastError(kErrFileNotFound);
        return nullptr;
    }
    std::vector<std::string> argv{binary->string()};
    for (const auto& argument : arguments) {
        argv.push_back(wideToUtf8(argument));
    }
    std::vector<char*> argvPointers;
    // Pointers are taken only once argv is complete, as a growing vector moves its strings and
    // would leave them dangling. The environment below follows the same order.
    for (auto& a : argv) {
        argvPointers.push_back(a.data());
    }
    argvPointers.push_back(nullptr);
    // The child works on this process's device root.
    std::vector<std::string> env;
    // An inherited VELMORA_DEVICE is dropped, so the child sees just the entry added below.
    for (char** e = environ; e && *e; ++e) {
        if (std::strncmp(*e, "VELMORA_DEVICE=", 15) != 0) {
            env.emplace_back(*e);
        }
    }
    env.push_back("VELMORA_DEVICE=" + DeviceRoot::path().string());
    std::vector<char*> envPointers;
    for (auto& e : env) {
        envPointers.push_back(e.data());
    }
    envPointers.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, binary->c_str(), nullptr, nullptr, argvPointers.data(), envPointers.data()) != 0) {
        setLastError(kErrFileNotFound);
        return nullptr;
    }
    child->pid_ = pid;
    return child;
}

std::optional<int> ProcessLauncher::run(std::u16string_view devicePath, const std::vector<std::u16string>& arguments) {
    auto child = start(devicePath, arguments);
    if (!child || !child->wait(-1)) {
        return std::nullopt;
    }
    return child->exitCode();
}

void ProcessLauncher::registerFake(std::u16string devicePath, FakeProgram program) {
    std::lock_guard lock(g_mutex);
    fakes()[wideToLower(devicePath)] = std::move(program);
}

void ProcessLauncher::clearFakes() {
    std::lock_guard lock(g_mutex);
    fakes().clear();
}

}  // namespace plat
