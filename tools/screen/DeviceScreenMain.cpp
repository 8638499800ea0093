// device-screen: shows a device root's screen in a desktop window.
//
//   device-screen [--device DIR] [--scale N]
//
// DIR defaults to $VELMORA_DEVICE, else ./device; N (1 to 8) to 2. The
// programs of the device appear as they start and go as they end; closing
// the window (or SIGTERM / SIGINT) ends the screen only. Exits 0 when the
// window was closed, 1 when there is no display or another screen shows the
// device, 2 on bad arguments.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/fs/DeviceRoot.h"
#include "platform/process/CommandLineUsage.h"
#include "platform/screen/DeviceScreen.h"

namespace {

plat::screen::DeviceScreen* g_screen = nullptr;

void onSignal(int) {
    if (g_screen) {
        g_screen->stop();
    }
}

constexpr plat::ProgramOption kOptions[] = {{"--device", true}, {"--scale", true}};
constexpr plat::ProgramUsage kUsage{"device-screen",
                                    "usage: device-screen [--device DIR] [--scale N]\n"
                                    "Shows a device's screen in a desktop window; the programs of the device\n"
                                    "appear as they start. Closing the window ends the screen only.\n"
                                    "  --device DIR        the device root (default $VELMORA_DEVICE, else ./device)\n"
                                    "  --scale N           pixels per device pixel, 1 to 8 (default 2)\n",
                                    kOptions};

int usage() { return plat::refuseCommandLine(kUsage, "bad arguments"); }

}  // namespace

int main(int argc, char** argv) {
    if (auto answered = plat::answerCommandLine(kUsage, argc, argv))
        return *answered;
    plat::screen::DeviceScreen::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--device" && i + 1 < argc) {
            plat::DeviceRoot::use(argv[++i]);
        } else if (argument == "--scale" && i + 1 < argc) {
            char* end = nullptr;
            long scale = std::strtol(argv[++i], &end, 10);
            if (!end || *end || scale < 1 || scale > 8) {
                return usage();
            }
            options.scale = static_cast<int>(scale);
        } else {
            return usage();
        }
    }
    std::string why;
    auto screen = plat::screen::DeviceScreen::open(options, &why);
    if (!screen) {
        std::fprintf(stderr, "device-screen: %s\n", why.c_str());
        return 1;
    }
    g_screen = screen.get();
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::printf("device-screen: showing %s\n", plat::DeviceRoot::path().string().c_str());
    std::fflush(stdout);
    screen->run();
    g_screen = nullptr;
    return 0;
}
