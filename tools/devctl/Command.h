#pragma once
// devctl's commands. Each command lives in its own source file and registers
// itself with a static DevctlCommandRegistration.

#include <string>
#include <vector>

namespace devctl {

using Args = std::vector<std::string>;

struct Command {
    std::string name;              // "reg-dump"
    std::string usage;             // "reg-dump [HKLM|HKCU] [key path]"
    std::string summary;           // one line for the help text
    int (*run)(const Args& args);  // exit code
};

const std::vector<Command>& commands();

struct CommandRegistration {
    explicit CommandRegistration(Command command);
};

}  // namespace devctl
