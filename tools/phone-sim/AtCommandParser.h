#pragma once
// Pure parsing of the AT command lines a terminal sends to the simulated phone.
//
// A line such as `AT+CGDCONT=1,"IP","web";+CPIN?` or `ATE0V1` is split into its
// commands. Basic commands are a letter (or '&' and a letter) with an optional
// number; extended commands start with '+' and run to the next ';'. `D` takes
// the rest of the line as the dial string.

#include <string>
#include <string_view>
#include <vector>

namespace phonesim {

struct AtCommand {
    enum class Form { Action, Set, Read, Test };
    std::string name;  // upper case: "E", "&F", "+CPIN", "D"
    Form form = Form::Action;
    std::string value;              // basic commands: the number ("0"); D: the dial string
    std::vector<std::string> args;  // Set form: the arguments, quotes removed
    bool operator==(const AtCommand&) const = default;
};

struct AtLine {
    bool valid = false;  // starts with AT and every command parsed
    std::vector<AtCommand> commands;
};

// Parses one command line without its terminating CR.
AtLine parseAtLine(std::string_view line);

// Splits the comma-separated arguments of a Set command; quoted arguments keep
// commas and lose their quotes.
std::vector<std::string> splitAtArguments(std::string_view text);

}  // namespace phonesim
