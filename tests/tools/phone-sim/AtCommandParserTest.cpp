/*
 * Runs AT command lines through parseAtLine and compares the validity flag and the resulting
 * commands with a table. Each expected command lists its name in upper case, its form, the
 * argument text as written and the arguments split at commas with their quotes removed. One line
 * can yield several commands, and a bare AT is valid with none.
 */
#include <gtest/gtest.h>

#include "tools/phone-sim/AtCommandParser.h"

using phonesim::AtCommand;
using phonesim::parseAtLine;
using Form = AtCommand::Form;

namespace {

// The commands are compared only for valid lines, so refused rows leave the list empty.
struct LineCase {
    const char* line;
    bool valid;
    std::vector<AtCommand> commands;
};

}  // namespace

TEST(AtCommandParser, ParsesRealCommandLines) {
    // Basic commands follow each other without a separator, while extended ones need a semicolon.
    // In ATS7=60E0 the register value ends at the first non-digit, giving S with 7 and 60, then E
    // with 0.
    const LineCase cases[] = {
        {"AT", true, {}},
        {"at", true, {}},
        {"ATE0", true, {{"E", Form::Action, "0", {}}}},
        {"ATE0V1", true, {{"E", Form::Action, "0", {}}, {"V", Form::Action, "1", {}}}},
        {"AT&F", true, {{"&F", Form::Action, "", {}}}},
        {"AT+CPIN?", true, {{"+CPIN", Form::Read, "", {}}}},
        {"AT+CPIN=?", true, {{"+CPIN", Form::Test, "", {}}}},
        {"at+cpin=\"1234\"", true, {{"+CPIN", Form::Set, "\"1234\"", {"1234"}}}},
        {"AT+CPIN=\"12345678\",\"4321\"", true, {{"+CPIN", Form::Set, "\"12345678\",\"4321\"", {"12345678", "4321"}}}},
        {"AT+CGDCONT=1,\"IP\",\"web.example\"",
         true,
         {{"+CGDCONT", Form::Set, "1,\"IP\",\"web.example\"", {"1", "IP", "web.example"}}}},
        {"AT+CGDCONT=1,\"IP\",\"a,b\"", true, {{"+CGDCONT", Form::Set, "1,\"IP\",\"a,b\"", {"1", "IP", "a,b"}}}},
        {"AT+COPS=3,2;+COPS?", true, {{"+COPS", Form::Set, "3,2", {"3", "2"}}, {"+COPS", Form::Read, "", {}}}},
        {"ATD*99***1#", true, {{"D", Form::Action, "*99***1#", {}}}},
        {"ATDT0800123456", true, {{"D", Form::Action, "T0800123456", {}}}},
        {"ATH", true, {{"H", Form::Action, "", {}}}},
        {"AT+CGMM", true, {{"+CGMM", Form::Action, "", {}}}},
        {"ATS0=0", true, {{"S", Form::Set, "0=0", {"0", "0"}}}},
        {"ATS7=60E0", true, {{"S", Form::Set, "7=60", {"7", "60"}}, {"E", Form::Action, "0", {}}}},
        {"ATS0?", true, {{"S", Form::Read, "0", {}}}},
        {"XYZ", false, {}},
        {"A", false, {}},
        {"AT+CPIN=\"12", false, {}},
        {"AT#", false, {}},
    };
    for (const LineCase& c : cases) {
        // Names the line in a failure message, since all rows share the same checks.
        SCOPED_TRACE(c.line);
        phonesim::AtLine parsed = parseAtLine(c.line);
        EXPECT_EQ(parsed.valid, c.valid);
        if (c.valid) {
            EXPECT_EQ(parsed.commands, c.commands);
        }
    }
}
