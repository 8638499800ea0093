// chooser: the connection assistant of the suite.

#include <cstdio>
#include <string>
#include <vector>

#include "assistant/ChooserApp.h"
#include "assistant/ChooserResources.h"
#include "platform/process/CommandLineUsage.h"
#include "platform/text/WideText.h"
#include "platform/ui/Automation.h"

namespace {

constexpr plat::ProgramOption kOptions[] = {{"/i"}};
constexpr plat::ProgramUsage kUsage{"chooser",
                                    "usage: chooser [/i] [--ui-script FILE]\n"
                                    "The connection assistant: finds the phone, chooses operator and provider\n"
                                    "and brings up the connection. The device is $VELMORA_DEVICE, else ./device.\n"
                                    "  /i                  the first run after installing\n",
                                    kOptions, true};

}  // namespace

int main(int argc, char** argv) {
    if (auto answered = plat::answerCommandLine(kUsage, argc, argv))
        return *answered;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    auto automation = plat::ui::startAutomationFromCommandLine(arguments);
    std::vector<std::u16string> commandLine;
    for (const auto& argument : arguments)
        commandLine.push_back(plat::utf8ToWide(argument));
    int exitCode = 0;
    {
        // Made first: the program object starts loading the drawing libraries
        // beside this thread, which meanwhile sets up the resources.
        CChooserApp app(std::move(commandLine));
        chooserResources();
        exitCode = app.run();
    }
    if (automation && automation->failed())
        return 3;
    if (automation && !automation->finished()) {
        // The program ended before the script did: the script expected more.
        std::fprintf(stderr, "ui-script: the program ended with steps left\n");
        return 3;
    }
    return exitCode;
}
