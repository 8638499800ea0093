// QVRWeb, the suite's browser: its command line is a page address,
// "qvrloop:N" (the loading self-test) or "qvrdrovix:<file>".

#include <string>
#include <vector>

#include "browser/BrowserModule.h"
#include "browser/BrowserProgram.h"
#include "platform/text/WideText.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Window.h"

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    auto automation = plat::ui::startAutomationFromCommandLine(arguments);
    if (automation) {
        // The script waits while a page requested from the proxy is on its way.
        automation->setHold([] {
            const qvrweb::BrowserProgram& program = qvrweb::browserProgram();
            return program.loadPending && std::chrono::steady_clock::now() < program.loadDeadline;
        });
    }
    std::u16string commandLine;
    for (const auto& argument : arguments) {
        if (!commandLine.empty())
            commandLine += u' ';
        commandLine += plat::utf8ToWide(argument);
    }
    const int exitCode =
        qvrweb::WinMain(qvrweb::browserInstance(), nullptr, commandLine, plat::ui::SW_SHOW);
    if (automation && automation->failed())
        return 3;
    return exitCode;
}
