// QVRWeb, the suite's browser: its command line is a page address,
// "qvrloop:N" (the loading self-test) or "qvrdrovix:<file>". A script
// (--ui-script FILE) waits for each requested page at most 30 s;
// "--ui-load-wait MS" sets that bound.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "browser/BrowserModule.h"
#include "browser/BrowserProgram.h"
#include "core/connection/dialup/Dialling.h"
#include "platform/process/CommandLineUsage.h"
#include "platform/text/WideText.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Window.h"

namespace {

constexpr char kLoadWaitOption[] = "--ui-load-wait";
constexpr long kLongestLoadWaitMs = 600000;

constexpr plat::ProgramOption kOptions[] = {{kLoadWaitOption, true}};
constexpr plat::ProgramUsage kUsage{
    "QVRWeb",
    "usage: QVRWeb [ADDRESS | qvrloop:N | qvrdrovix:FILE] [--ui-script FILE [--ui-load-wait MS]]\n"
    "The browser. The device is $VELMORA_DEVICE, else ./device.\n"
    "  ADDRESS             open this page instead of the start page\n"
    "  qvrloop:N           the loading self-test: open its list of pages N times\n"
    "  qvrdrovix:FILE      import the Drovix package FILE (a device path), then end\n"
    "  --ui-load-wait MS   how long a script waits for a requested page (default 30000)\n",
    kOptions, true};

// Takes "--ui-load-wait MS" out of the arguments; false after a bad value.
bool takeLoadWait(std::vector<std::string>& arguments) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != kLoadWaitOption)
            continue;
        const std::string value = i + 1 < arguments.size() ? arguments[i + 1] : std::string();
        char* end = nullptr;
        const long ms = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end || ms < 0 || ms > kLongestLoadWaitMs) {
            plat::refuseCommandLine(kUsage, std::string(kLoadWaitOption) + " needs milliseconds from 0 to " +
                                                std::to_string(kLongestLoadWaitMs));
            return false;
        }
        qvrweb::browserProgram().loadWaitBound = std::chrono::milliseconds(ms);
        arguments.erase(arguments.begin() + static_cast<long>(i), arguments.begin() + static_cast<long>(i) + 2);
        return true;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (auto answered = plat::answerCommandLine(kUsage, argc, argv))
        return *answered;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!takeLoadWait(arguments))
        return plat::kExitBadCommandLine;
    auto automation = plat::ui::startAutomationFromCommandLine(arguments);
    if (automation) {
        // The script waits while a page requested from the proxy is on its
        // way, and while the main window only waits for a dial to end (a
        // window the dial opens, such as a terminal, takes the steps).
        automation->setHold([] {
            const qvrweb::BrowserProgram& program = qvrweb::browserProgram();
            if (DialWaitInProgress() && plat::ui::getActiveWindow() == program.mainWindow)
                return true;
            return program.loadPending && std::chrono::steady_clock::now() < program.loadDeadline;
        });
    }
    std::u16string commandLine;
    for (const auto& argument : arguments) {
        if (!commandLine.empty())
            commandLine += u' ';
        commandLine += plat::utf8ToWide(argument);
    }
    const int exitCode = qvrweb::WinMain(qvrweb::browserInstance(), nullptr, commandLine, plat::ui::SW_SHOW);
    if (automation && automation->failed())
        return 3;
    return exitCode;
}
