#pragma once
// Starting the suite's programs and the system stand-ins by device path with
// an argument list (never a command line to be split), and waiting for them.
//
// "\...\Name.exe" runs the binary "Name" of the build's bin folder
// ($VELMORA_BIN_DIR, else the folder of the running executable), the name
// compared without case. The child works on the same device root
// (VELMORA_DEVICE is set for it). Tests may register in-process fakes for a
// device path instead.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

namespace plat {

class ChildProcess {
public:
    // A program still running goes on when its ChildProcess is dropped; a
    // thread of this process then waits for its end, so that it leaves no
    // zombie behind. A fake program is waited for here.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    DWORD id() const { return static_cast<DWORD>(pid_); }
    // Waits until the program ends, at most `timeoutMs` (negative: no bound).
    // True when it has ended.
    bool wait(int64_t timeoutMs = -1);
    // The exit code once the program has ended.
    std::optional<int> exitCode() const { return exitCode_; }

private:
    friend class ProcessLauncher;
    ChildProcess() = default;
    int pid_ = 0;
    std::future<int> fake_;
    std::optional<int> exitCode_;
};

class ProcessLauncher {
public:
    using FakeProgram = std::function<int(const std::vector<std::u16string>& arguments)>;

    // Starts `devicePath` with `arguments` (the program name not included).
    // nullptr with the last error set (file not found) when there is no such
    // program.
    static std::unique_ptr<ChildProcess> start(std::u16string_view devicePath,
                                               const std::vector<std::u16string>& arguments);
    // Starts and waits without bound; the exit code, or nullopt when it could not start.
    static std::optional<int> run(std::u16string_view devicePath, const std::vector<std::u16string>& arguments);

    // The host binary a device path runs; nullopt when there is none.
    static std::optional<std::filesystem::path> hostBinaryFor(std::u16string_view devicePath);

    // Tests: the program at `devicePath` (compared without case) runs
    // `program` on a thread of this process instead; an empty `program`
    // makes starting it fail as for a missing program.
    static void registerFake(std::u16string devicePath, FakeProgram program);
    static void clearFakes();
};

}  // namespace plat
