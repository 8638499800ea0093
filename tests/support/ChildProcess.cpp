/*
 * Runs a named function of this program in a separate process by starting the program's own
 * executable again. The parent puts a marker flag, the entry's name and the arguments on the
 * command line; in the new process, runChildEntryIfAsked recognises the flag, finds the entry in
 * the registration table and turns its result into a status. An entry must therefore be registered
 * before that call. The parent holds the process id and, when piped, one end of each pipe until
 * the child is collected or the object is destroyed.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <utility>

#include "platform/fs/DeviceRoot.h"

extern char** environ;

namespace velmora::test {
namespace {

constexpr char kChildFlag[] = "--velmora-child";
constexpr int kUnknownEntry = 127;
constexpr char kDeviceVariable[] = "VELMORA_DEVICE";

// A function-local static is built on first use, so entries can be registered during static
// initialisation in any order of source files. The transparent comparison allows lookup by
// string_view.
std::map<std::string, ChildEntry, std::less<>>& entries() {
    static std::map<std::string, ChildEntry, std::less<>> table;
    return table;
}

// This process's environment with the device root set to the current one.
std::vector<std::string> childEnvironment() {
    const std::string prefix = std::string(kDeviceVariable) + "=";
    std::vector<std::string> made;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view text(*entry);
        // An inherited setting is dropped so that the one appended below is the only one. The
        // prefix ends in '=', so a variable whose name merely begins the same way is kept.
        if (!text.starts_with(prefix)) {
            made.emplace_back(text);
        }
    }
    made.push_back(prefix + plat::DeviceRoot::path().string());
    return made;
}

// The pointers lead into the strings themselves, which must stay alive and unchanged while the
// result is used. The closing null ends the array, as argv and envp require.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

void closeIfOpen(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Closes a pipe's two ends on leaving scope unless released.
struct PipePair {
    int fds[2] = {-1, -1};
    bool open() { return ::pipe2(fds, O_CLOEXEC) == 0; }
    ~PipePair() {
        closeIfOpen(fds[0]);
        closeIfOpen(fds[1]);
    }
    // Hands one end to the caller, who must close it; the -1 left behind keeps the destructor off
    // it.
    int take(int end) { return std::exchange(fds[end], -1); }
};

}  // namespace

bool registerChildEntry(const char* name, ChildEntry entry) {
    entries()[name] = entry;
    return true;
}

bool runChildEntryIfAsked(int argc, char** argv, int* status) {
    if (argc < 3 || std::strcmp(argv[1], kChildFlag) != 0) {
        return false;
    }
    auto found = entries().find(std::string_view(argv[2]));
    if (found == entries().end()) {
        std::fprintf(stderr, "no child entry named %s\n", argv[2]);
        *status = kUnknownEntry;
        return true;
    }
    *status = found->second(std::vector<std::string>(argv + 3, argv + argc));
    // With argv {program, flag, name, "a", "b"}, argc is 5 and the entry receives {"a", "b"}.
    return true;
}

std::ostream& operator<<(std::ostream& out, const ChildExit& end) {
    if (end.exited) {
        return out << "exited with " << end.code;
    }
    return out << "killed by signal " << end.signal;
}

ChildProcess ChildProcess::start(std::string_view name, const std::vector<std::string>& args, ChildIo io) {
    ChildProcess child;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return child;
    }
    std::vector<std::string> argv = {self.string(), kChildFlag, std::string(name)};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = childEnvironment();
    std::vector<char*> argvPointers = pointersTo(argv);
    std::vector<char*> envPointers = pointersTo(env);

    PipePair input;
    PipePair output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (io == ChildIo::Piped) {
        if (!input.open() || !output.open()) {
            posix_spawn_file_actions_destroy(&actions);
            return child;
        }
        // Both pipes are close-on-exec, but dup2 clears that flag on the copies, so the child
        // keeps just its standard input and output.
        posix_spawn_file_actions_adddup2(&actions, input.fds[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output.fds[1], STDOUT_FILENO);
    }
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return child;
    }
    child.pid_ = pid;
    if (io == ChildIo::Piped) {
        // The child's ends stay in the PipePairs and close on return; otherwise the parent would
        // hold a writer of the output pipe and never read its end.
        child.toChild_ = input.take(1);
        child.fromChild_ = output.take(0);
    }
    return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      collected_(other.collected_),
      end_(other.end_),
      toChild_(std::exchange(other.toChild_, -1)),
      fromChild_(std::exchange(other.fromChild_, -1)) {}

ChildProcess::~ChildProcess() {
    closeIfOpen(toChild_);
    closeIfOpen(fromChild_);
    // A child not yet collected is killed first, so the wait cannot hang on it and no zombie
    // remains.
    if (started() && !collected_) {
        kill(SIGKILL);
        wait();
    }
}

ChildExit ChildProcess::wait() {
    if (!started() || collected_) {
        return end_;
    }
    int status = 0;
    pid_t got;
    do {
        got = ::waitpid(pid_, &status, 0);
    } while (got < 0 && errno == EINTR);
    // From here on wait returns the stored result and kill does nothing, since the system may give
    // the freed id to another process.
    collected_ = true;
    if (got == pid_ && WIFEXITED(status)) {
        end_ = {true, WEXITSTATUS(status), 0};
    } else if (got == pid_ && WIFSIGNALED(status)) {
        end_ = {false, -1, WTERMSIG(status)};
    }
    return end_;
}

void ChildProcess::kill(int sig) {
    if (started() && !collected_) {
        ::kill(pid_, sig);
    }
}

std::string ChildProcess::readFromChild(size_t bytes) {
    std::string got;
    char buffer[4096];
    while (fromChild_ >= 0 && got.size() < bytes) {
        // Asking for 5000 bytes reads at most 4096 first, then no more than what is missing. End
        // of file or an error returns the shorter text gathered so far.
        ssize_t n = ::read(fromChild_, buffer, std::min(sizeof buffer, bytes - got.size()));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

void ChildProcess::closeInput() { closeIfOpen(toChild_); }

ChildExit runChild(std::string_view name, const std::vector<std::string>& args) {
    return ChildProcess::start(name, args).wait();
}

}  // namespace velmora::test
