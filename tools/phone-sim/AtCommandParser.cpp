/*
 * Turns one AT command line into a list of commands by moving a single index from left to right.
 * Each turn of the loop in parseAtLine skips a separator or consumes one command, and the
 * arguments of extended Set commands go through splitAtArguments. `valid` is set only when the end
 * is reached or a dial command takes the rest; on an early return the commands parsed so far stay
 * in the result, so callers must check `valid` first.
 */
#include "tools/phone-sim/AtCommandParser.h"

#include <cctype>

namespace phonesim {

namespace {

// The cast matters because std::toupper is undefined for negative values, which a plain char above
// 127 can have.
char upper(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::vector<std::string> splitAtArguments(std::string_view text) {
    std::vector<std::string> args;
    std::string current;
    // Quotes only toggle this flag and are dropped, so `1,"IP","a,b"` gives the three arguments 1,
    // IP and a,b.
    bool quoted = false;
    bool any = false;
    for (char c : text) {
        any = true;
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (c == ',' && !quoted) {
            args.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    // `any` separates empty text, which gives no arguments, from a lone `""`, which gives one
    // empty argument. A trailing comma also yields an empty last argument.
    if (any)
        args.push_back(current);
    return args;
}

AtLine parseAtLine(std::string_view line) {
    AtLine result;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\n'))
        line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    // A bare "AT" passes this test, skips the loop and ends up valid with no commands.
    if (line.size() < 2 || upper(line[0]) != 'A' || upper(line[1]) != 'T')
        return result;
    size_t i = 2;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == ';') {
            ++i;
            continue;
        }
        AtCommand cmd;
        if (c == '+' || c == '%' || c == '$' || c == '^') {
            // Extended command: name, then '=', '?' or '=?', then arguments up to ';'.
            size_t start = i++;
            while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_'))
                ++i;
            for (size_t k = start; k < i; ++k)
                cmd.name += upper(line[k]);
            // A sign with no name behind it makes the line invalid.
            if (cmd.name.size() < 2)
                return result;
            // Test has to be tried before Set, which would otherwise take the '?' as its argument.
            // If none of the three forms matches, the command stays an Action.
            if (i + 1 < line.size() && line[i] == '=' && line[i + 1] == '?') {
                cmd.form = AtCommand::Form::Test;
                i += 2;
            } else if (i < line.size() && line[i] == '?') {
                cmd.form = AtCommand::Form::Read;
                ++i;
            } else if (i < line.size() && line[i] == '=') {
                cmd.form = AtCommand::Form::Set;
                ++i;
                size_t argStart = i;
                bool quoted = false;
                // A ';' inside quotes belongs to the argument and does not end the command; a
                // quote still open at the end of the line makes the line invalid.
                while (i < line.size() && (quoted || line[i] != ';')) {
                    if (line[i] == '"')
                        quoted = !quoted;
                    ++i;
                }
                if (quoted)
                    return result;
                cmd.value = std::string(line.substr(argStart, i - argStart));
                cmd.args = splitAtArguments(cmd.value);
            }
            result.commands.push_back(std::move(cmd));
            continue;
        }
        // The dial string keeps its case, spaces and any ';', so nothing after D can be a further
        // command.
        if (upper(c) == 'D') {
            cmd.name = "D";
            cmd.value = std::string(line.substr(i + 1));
            result.commands.push_back(std::move(cmd));
            result.valid = true;
            return result;
        }
        if (c == '&') {
            if (i + 1 >= line.size())
                return result;
            cmd.name = std::string("&") + upper(line[i + 1]);
            i += 2;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            cmd.name = std::string(1, upper(c));
            ++i;
        } else {
            return result;
        }
        // An S register is named by its number: S0=2 sets register 0 to 2
        // (value "0=2", arguments register and number), S0? reads it.
        std::string sRegister;
        if (cmd.name == "S") {
            size_t start = i;
            while (i < line.size() && isDigit(line[i]))
                ++i;
            sRegister = std::string(line.substr(start, i - start));
        }
        if (i < line.size() && line[i] == '?') {
            cmd.form = AtCommand::Form::Read;
            cmd.value = sRegister;
            ++i;
        } else if (i < line.size() && line[i] == '=') {
            // The digits may be missing: the number is then an empty string, but it still counts
            // as an argument.
            cmd.form = AtCommand::Form::Set;
            ++i;
            size_t start = i;
            while (i < line.size() && isDigit(line[i]))
                ++i;
            std::string number(line.substr(start, i - start));
            cmd.value = cmd.name == "S" ? sRegister + "=" + number : number;
            cmd.args = cmd.name == "S" ? std::vector<std::string>{sRegister, number} : std::vector<std::string>{number};
        } else if (cmd.name == "S") {
            cmd.value = sRegister;
        } else {
            // Only digits are taken, so in "E0V1" the E gets "0" and the next turn starts at V.
            // Without digits the value is empty, which handlers can tell from "0".
            size_t start = i;
            while (i < line.size() && isDigit(line[i]))
                ++i;
            cmd.value = std::string(line.substr(start, i - start));
        }
        result.commands.push_back(std::move(cmd));
    }
    result.valid = true;
    return result;
}

}  // namespace phonesim
