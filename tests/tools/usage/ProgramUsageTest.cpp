// Every program of the suite answers "--help" with its usage and an unknown
// option with the usage and a failing exit code, touching nothing: run in an
// empty folder that is also its home, without a device root set, the folder
// stays empty. And the shared first look at a command line, case by case.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process/CommandLineUsage.h"
#include "tests/support/DeviceFixture.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// An exit code of -1 stands for a program that could not be started or was ended by a signal.
struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs bin/<program> with the arguments in `folder` (its working folder, home
// and temporary folder), without VELMORA_DEVICE; its output goes to `outputs`.
Outcome runIn(const fs::path& folder, const fs::path& outputs, const std::string& program,
              const std::vector<std::string>& arguments) {
    const char* bin = std::getenv("VELMORA_BIN_DIR");
    const std::string path = (bin ? std::string(bin) : std::string(".")) + "/" + program;
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        // HOME and TMPDIR are dropped here so that the values added below are the only ones. The
        // equals sign keeps longer names with the same beginning.
        if (!text.starts_with("VELMORA_DEVICE=") && !text.starts_with("HOME=") && !text.starts_with("TMPDIR=")) {
            environment.emplace_back(text);
        }
    }
    environment.push_back("HOME=" + folder.string());
    environment.push_back("TMPDIR=" + folder.string());
    std::vector<char*> envp;
    // The pointers refer to the strings' own storage, so they are collected only once the list is
    // complete; adding an entry later could move the strings.
    for (auto& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    // By convention the first argument is the program's own path.
    std::vector<std::string> words = {path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    const fs::path outFile = outputs / "out.txt";
    const fs::path errFile = outputs / "err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in this order in the child, so a relative path in a later one would be
    // resolved from the new folder.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // A program that reads its input meets the end at once instead of waiting for a terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Every run truncates the same two files, so their text has to be read before the next run.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    Outcome run;
    const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself rather than setting errno.
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << path;
        return run;
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so it is repeated in that case.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readText(outFile);
    run.err = readText(errFile);
    return run;
}

// Returns paths relative to the folder, subfolders included, so a failed comparison shows what a
// program left behind.
std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(entry.path().lexically_relative(folder).string());
    }
    return names;
}

struct Program {
    const char* name;
    std::vector<std::string> mentions;  // what its usage names besides its name
    const char* unknown;                // an option it does not take
};

const std::vector<Program>& programs() {
    // The unknown option follows the program's own style: chooser and zipper have slash switches
    // and get /x.
    static const std::vector<Program> all = {
        {"chooser", {"/i", "--ui-script FILE"}, "/x"},
        {"QVRWeb", {"ADDRESS", "qvrloop:N", "qvrdrovix:FILE", "--ui-script FILE", "--ui-load-wait MS"}, "--bogus"},
        {"zipper", {"/z", "--ui-script FILE"}, "/x"},
        {"devctl", {"reg-dump", "conndb"}, "--bogus"},
        {"device-screen", {"--device DIR", "--scale N"}, "--bogus"},
        {"phone-sim", {"--port", "--dial"}, "--bogus"},
        {"proxy-sim", {"--pages FOLDER", "--demo"}, "--bogus"},
        {"pdbbuild", {"DESCRIPTION OUTPUT"}, "--bogus"},
        {"tmail", {"--ui-script FILE"}, "--bogus"},
        {"pmail", {"--ui-script FILE"}, "--bogus"},
        {"iexplore", {"--ui-script FILE"}, "-x"},
        {"TavoPhone", {"--ui-script FILE"}, "--bogus"},
        {"irsquirt", {"FILE", "--ui-script FILE"}, "--bogus"},
    };
    return all;
}

// Members are initialised in the order they are declared, so outputs has to stay ahead of folder,
// which is built from its path. The captured output lies beside the empty folder and does not
// count as something a program left there.
class ProgramUsage : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(folder); }
    velmora::test::TempDeviceRoot outputs;  // only the programs' output, never their working folder
    fs::path folder = outputs.path() / "empty";
};

TEST_F(ProgramUsage, HelpPrintsTheUsageAndTouchesNothing) {
    for (const Program& program : programs()) {
        SCOPED_TRACE(program.name);
        const Outcome run = runIn(folder, outputs.path(), program.name, {"--help"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // rfind from position 0 can match only at the very start, so the output has to begin with
        // the usage line.
        EXPECT_EQ(run.out.rfind(std::string("usage: ") + program.name, 0), 0u) << run.out;
        for (const std::string& mention : program.mentions) {
            EXPECT_NE(run.out.find(mention), std::string::npos) << mention << " in\n" << run.out;
        }
        // The folder is shared by all runs of the test, so a file left by one program also fails
        // the checks of those after it.
        EXPECT_EQ(entriesOf(folder), std::vector<std::string>{});
    }
}

TEST_F(ProgramUsage, AnUnknownOptionIsRefusedWithTheUsage) {
    for (const Program& program : programs()) {
        SCOPED_TRACE(program.name);
        const Outcome run = runIn(folder, outputs.path(), program.name, {program.unknown});
        EXPECT_NE(run.exitCode, 0);
        // The error text has to name the refused option as well as show the usage, and nothing may
        // go to standard output.
        EXPECT_NE(run.err.find(program.unknown), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(std::string("usage: ") + program.name), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(entriesOf(folder), std::vector<std::string>{});
    }
}

// Each of devctl's commands answers help about itself, however it is asked,
// before it looks at its other words or the device.
TEST_F(ProgramUsage, EveryDevctlCommandAnswersHelpWithItsOwnUsage) {
    // The names come from devctl's own list, so a new command is covered without a change here.
    const Outcome list = runIn(folder, outputs.path(), "devctl", {"--help"});
    ASSERT_EQ(list.exitCode, 0);
    std::vector<std::string> names;
    const size_t commands = list.out.find("commands:\n");
    ASSERT_NE(commands, std::string::npos) << list.out;
    std::istringstream lines(list.out.substr(commands));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with("  ")) {
            // The name runs from behind the two-space indent to the next space. If there is none,
            // the count is huge and substr stops at the end of the line.
            names.push_back(line.substr(2, line.find(' ', 2) - 2));
        }
    }
    // Guards against a changed list format, which would leave the loop below with nothing to
    // check.
    ASSERT_GE(names.size(), 10u) << list.out;
    for (const std::string& name : names) {
        // Help has to win in any position: alone, between other words, and with the command named
        // after help or --help.
        for (const std::vector<std::string>& asked :
             {std::vector<std::string>{name, "--help"}, std::vector<std::string>{name, "HKLM", "--help", "x"},
              std::vector<std::string>{"help", name}, std::vector<std::string>{"--help", name}}) {
            std::string words;
            for (const std::string& word : asked) {
                words += " " + word;
            }
            SCOPED_TRACE("devctl" + words);
            const Outcome run = runIn(folder, outputs.path(), "devctl", asked);
            EXPECT_EQ(run.exitCode, 0) << run.err;
            // The space behind the name keeps a longer command with the same beginning from
            // passing.
            EXPECT_EQ(run.out.rfind("usage: devctl " + name + " ", 0), 0u) << run.out;
            // The general list of commands must not appear in place of the command's own usage.
            EXPECT_EQ(run.out.find("commands:"), std::string::npos) << run.out;
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(entriesOf(folder), std::vector<std::string>{});
        }
    }
}

// The shared first look: what is help, what is refused, what is left to the
// program.
TEST(CommandLineUsage, OptionsValuesAndWordsOfTheProgram) {
    // The true marks an option that takes a value, so the word after --port is not looked at as an
    // option.
    const plat::ProgramOption options[] = {{"/s"}, {"--port", true}, {"--quiet"}};
    const plat::ProgramUsage usage{"tool", "usage: tool\n", options, true};
    // This program has no --ui-script, which is therefore refused, and words with a single dash
    // are left to it.
    const plat::ProgramUsage dashWords{"mail", "usage: mail\n", {}, false, true};
    struct Case {
        std::vector<std::string> arguments;
        const plat::ProgramUsage* usage;
        // No value means that the program should go on; a number is the code it should exit with.
        std::optional<int> answer;
    };
    // Help wins even behind an unknown option, unless the word is the value of the option before
    // it. A lone dash passes as an ordinary word while a double dash is refused, and an option
    // that needs a value is refused at the end of the line.
    const Case cases[] = {
        {{}, &usage, std::nullopt},
        {{"--help"}, &usage, 0},
        {{"page", "--quiet", "--help"}, &usage, 0},
        {{"--bogus", "--help"}, &usage, 0},
        {{"--port", "--help"}, &usage, std::nullopt},  // the port's value
        {{"--ui-script", "--help"}, &usage, std::nullopt},
        {{"--port", "COM3:", "/s", "--quiet", "-", "page"}, &usage, std::nullopt},
        {{"--port"}, &usage, plat::kExitBadCommandLine},
        {{"--ui-script"}, &usage, plat::kExitBadCommandLine},
        {{"--bogus"}, &usage, plat::kExitBadCommandLine},
        {{"-q"}, &usage, plat::kExitBadCommandLine},
        {{"/t"}, &usage, plat::kExitBadCommandLine},
        {{"--"}, &usage, plat::kExitBadCommandLine},
        {{"-to", "anna@example.org", "-subject", "Hi"}, &dashWords, std::nullopt},
        {{"/tmp/file"}, &dashWords, std::nullopt},  // no switches of its own: a path
        {{"--ui-script", "x"}, &dashWords, plat::kExitBadCommandLine},
        {{"--bogus"}, &dashWords, plat::kExitBadCommandLine},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& argument : c.arguments) {
            line += argument + " ";
        }
        SCOPED_TRACE(line);
        EXPECT_EQ(plat::answerCommandLine(*c.usage, c.arguments), c.answer);
    }
}

}  // namespace
