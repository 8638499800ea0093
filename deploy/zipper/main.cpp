// zipper: the packer and self-installer of the suite.

#include <string>
#include <vector>

#include "deploy/zipper/Zipper.h"
#include "platform/text/WideText.h"
#include "platform/ui/Automation.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    auto automation = plat::ui::startAutomationFromCommandLine(arguments);
    std::vector<std::u16string> wide;
    for (const auto& argument : arguments)
        wide.push_back(plat::utf8ToWide(argument));
    int exitCode = Zipper::run(wide);
    if (automation && automation->failed())
        return 3;
    return exitCode;
}
