/*
 * Checks a program's arguments against its option table in two passes, the first looking for the
 * help request and the second for mistakes. Both passes step over option values in the same way,
 * so a value is never judged as an option. A result means the program should end with that exit
 * code; no result means it carries on.
 */
#include "platform/process/CommandLineUsage.h"

#include <cstdio>

namespace plat {

namespace {

constexpr std::string_view kHelp = "--help";
constexpr ProgramOption kUiScriptOption{"--ui-script", true};
constexpr std::string_view kUiScriptLine = "  --ui-script FILE    run the steps of an automation script, then end\n";

// Names must match exactly and with case: "--port=80" does not find "--port" and is then refused
// as unknown.
const ProgramOption* findOption(const ProgramUsage& usage, std::string_view argument) {
    if (usage.takesUiScript && argument == kUiScriptOption.name) {
        return &kUiScriptOption;
    }
    for (const ProgramOption& option : usage.options) {
        if (option.name == argument) {
            return &option;
        }
    }
    return nullptr;
}

bool hasSlashSwitches(const ProgramUsage& usage) {
    for (const ProgramOption& option : usage.options) {
        if (option.name.starts_with('/')) {
            return true;
        }
    }
    return false;
}

// Called only for arguments findOption() did not recognize. With "/z" in the table an unlisted
// "/x" counts as an option; without any slash switch it is an ordinary argument, as a path would
// be.
bool looksLikeOption(const ProgramUsage& usage, std::string_view argument) {
    if (argument.starts_with("--")) {
        return true;
    }
    if (argument.size() > 1 && argument.front() == '-') {
        return !usage.takesDashWords;
    }
    return argument.size() > 1 && argument.front() == '/' && hasSlashSwitches(usage);
}

void write(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

void writeUsage(std::FILE* stream, const ProgramUsage& usage) {
    write(stream, usage.text);
    if (usage.takesUiScript) {
        write(stream, kUiScriptLine);
    }
    std::fflush(stream);
}

}  // namespace

std::optional<int> answerCommandLine(const ProgramUsage& usage, const std::vector<std::string>& arguments) {
    // Help first, wherever it stands: a person asking for it gets it even
    // after a mistake elsewhere on the line.
    for (size_t i = 0; i < arguments.size(); ++i) {
        const ProgramOption* option = findOption(usage, arguments[i]);
        if (option && option->takesValue) {
            // In "--port --help" the second word is the value of "--port", so no help is printed.
            ++i;  // its value, whatever it says
            continue;
        }
        if (arguments[i] == kHelp) {
            writeUsage(stdout, usage);
            return 0;
        }
    }
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const ProgramOption* option = findOption(usage, argument);
        if (option) {
            // The increment both skips the value and tests for it: with "--port" last of three
            // arguments, i goes from 2 to 3 and the line is refused. The value itself is not
            // examined.
            if (option->takesValue && ++i >= arguments.size()) {
                return refuseCommandLine(usage, "option " + argument + " needs a value");
            }
            continue;
        }
        if (looksLikeOption(usage, argument)) {
            return refuseCommandLine(usage, "unknown option " + argument);
        }
    }
    return std::nullopt;
}

std::optional<int> answerCommandLine(const ProgramUsage& usage, int argc, char** argv) {
    // Leaves out the program name in argv[0]; with argc 0 there is none to skip and the list is
    // empty.
    return answerCommandLine(usage, std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}

int refuseCommandLine(const ProgramUsage& usage, std::string_view why) {
    std::string line(usage.program);
    line += ": ";
    line += why;
    line += '\n';
    write(stderr, line);
    writeUsage(stderr, usage);
    return kExitBadCommandLine;
}

}  // namespace plat
