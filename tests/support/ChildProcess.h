#pragma once
// Second processes for tests: a test that needs another program of the device
// starts its own test binary again, which runs one named child entry instead
// of the tests. The child is a fresh program (exec'd, never a copy of the
// threaded test process), on the device root the test uses.
//
//   VELMORA_CHILD(WriteRecords) {           // in the test's .cpp
//       return writeRecords(std::stoul(args.at(0))) ? 0 : 1;
//   }
//   ...
//   EXPECT_TRUE(runChild("WriteRecords", {"100"}).exitedWith(0));
//
// An entry returns the child's exit status; it may also end the process
// itself (_exit, a signal) where the test is about such an end. Entries are
// registered while the program starts, before main.

#include <sys/types.h>

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

using ChildEntry = int (*)(const std::vector<std::string>& args);

// Registers `entry` under `name`; the registration macro below calls it.
// Returns true (the value only serves a static initialiser).
bool registerChildEntry(const char* name, ChildEntry entry);

// Runs the child entry named on the command line when the program was
// started as a child ("<program> --velmora-child NAME ARGS..."): returns true
// and sets `status` to the entry's result; false for an ordinary start. An
// unknown name is a child that ends with status 127 at once.
bool runChildEntryIfAsked(int argc, char** argv, int* status);

// How a child ended.
struct ChildExit {
    bool exited = false;  // it ended by itself; `code` is its exit status
    int code = -1;
    int signal = 0;  // it was ended by this signal
    bool exitedWith(int status) const { return exited && code == status; }
    bool killedBy(int sig) const { return !exited && signal == sig; }
};
std::ostream& operator<<(std::ostream& out, const ChildExit& end);

// What the child's standard input and output are joined to.
enum class ChildIo {
    Inherited,  // the test's own
    Piped,      // pipes to this process: readFromChild/closeInput
};

// One child process. Not copyable; destroying a child that still runs kills
// it (SIGKILL) and collects it, so a failed assertion leaves nothing running.
// One thread uses an object at a time.
class ChildProcess {
public:
    // Starts the entry `name` with `args`; started() tells whether it runs.
    static ChildProcess start(std::string_view name, const std::vector<std::string>& args = {},
                              ChildIo io = ChildIo::Inherited);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Waits until the child ends and tells how; a child already collected
    // answers the same again. A child never started reads as exited with -1.
    ChildExit wait();
    // Sends `sig` to a child that has not been collected.
    void kill(int sig);

    // Piped children only. Reads up to `bytes` bytes of the child's output,
    // fewer only when the child closes its output (or ends) first.
    std::string readFromChild(size_t bytes);
    // Closes the child's input: its reads meet end of input. A child may
    // wait for this as its signal to go on.
    void closeInput();

private:
    ChildProcess() = default;

    pid_t pid_ = -1;
    bool collected_ = false;
    ChildExit end_;
    int toChild_ = -1;
    int fromChild_ = -1;
};

// Starts the entry and waits for its end.
ChildExit runChild(std::string_view name, const std::vector<std::string>& args = {});

}  // namespace velmora::test

// Defines a child entry; the body sees `const std::vector<std::string>& args`
// and returns the exit status.
#define VELMORA_CHILD(NAME)                                                    \
    static int velmoraChildEntry_##NAME(const std::vector<std::string>& args); \
    [[maybe_unused]] static const bool velmoraChildRegistered_##NAME =         \
        ::velmora::test::registerChildEntry(#NAME, &velmoraChildEntry_##NAME); \
    static int velmoraChildEntry_##NAME([[maybe_unused]] const std::vector<std::string>& args)
