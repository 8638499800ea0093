#pragma once
// A program's usage and the options it takes, and the first look at its
// command line that every program of the suite makes before it does anything
// else: "--help" prints the usage, an option the program does not know is
// refused with the usage. Neither touches the device root or any file.
//
// An argument is taken as an option when it starts with "--"; or with "-"
// and more (unless the program takes single-dash words of its own, as the
// mail client's "-to"); or with "/" when the program has "/" switches of its
// own. "-" alone and every other argument are left to the program.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct ProgramOption {
    std::string_view name;    // "--port", "/z"
    bool takesValue = false;  // the next argument is its value
};

struct ProgramUsage {
    std::string_view program;  // "chooser", as messages name it
    std::string_view text;     // the usage, "usage: chooser ..." and its lines, ending in a newline
    std::span<const ProgramOption> options;
    // The program takes "--ui-script FILE" (platform/ui/Automation.h): the
    // option is known and the usage ends with its line.
    bool takesUiScript = false;
    bool takesDashWords = false;  // single-dash words ("-to") are the program's own arguments
};

// The exit code of a command line that is refused.
inline constexpr int kExitBadCommandLine = 2;

// The answer to a command line, given before anything else is done:
//   "--help" (other than as an option's value): the usage on stdout; 0.
//   an unknown option, or a known one without its value: "<program>: ..."
//   and the usage on stderr; kExitBadCommandLine.
// nullopt when the program goes on with its arguments (left as they are).
std::optional<int> answerCommandLine(const ProgramUsage& usage, const std::vector<std::string>& arguments);
std::optional<int> answerCommandLine(const ProgramUsage& usage, int argc, char** argv);

// Refuses a command line the program found wrong itself (a bad value):
// "<program>: <why>" and the usage on stderr. Returns kExitBadCommandLine.
int refuseCommandLine(const ProgramUsage& usage, std::string_view why);

}  // namespace plat
