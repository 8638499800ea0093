// zipper: the packer and self-installer of the suite.

#include <string>
#include <vector>

#include "deploy/zipper/Zipper.h"
#include "platform/process/CommandLineUsage.h"
#include "platform/text/WideText.h"
#include "platform/ui/Automation.h"

namespace {

constexpr plat::ProgramOption kOptions[] = {{"/z"}};
constexpr plat::ProgramUsage kUsage{"zipper",
                                    "usage: zipper [/z] [--ui-script FILE]\n"
                                    "Installs the suite from \"Velmora.exe\" in My Documents, or, without it,\n"
                                    "packs the installed suite into \\ZipFile.gz. Ends at once when the suite is\n"
                                    "installed, unless /z is given. The device is $VELMORA_DEVICE, else ./device.\n"
                                    "  /z                  pack although the suite is installed\n",
                                    kOptions, true};

}  // namespace

int main(int argc, char** argv) {
    // A value here is the exit code of a command line already answered in full, so nothing is
    // installed or packed.
    if (auto answered = plat::answerCommandLine(kUsage, argc, argv))
        return *answered;
    // Zipper::run expects the arguments without the program name, hence argv + 1.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // The result is held until main returns, so it exists while Zipper::run shows its message
    // boxes.
    auto automation = plat::ui::startAutomationFromCommandLine(arguments);
    std::vector<std::u16string> wide;
    for (const auto& argument : arguments)
        wide.push_back(plat::utf8ToWide(argument));
    int exitCode = Zipper::run(wide);
    // A failed script overrides the zipper's own result. The code 3 lies outside the 0 to 2 that
    // Zipper::run returns, so the two can be told apart.
    if (automation && automation->failed())
        return 3;
    return exitCode;
}
