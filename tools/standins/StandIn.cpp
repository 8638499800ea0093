// The system programs that the suite starts, as small stand-ins that do only
// what the suite can observe. One binary per program, told apart by its name:
//
//   tmail, pmail   the mail client: window "Inbox" of class "Inbox.MainWnd"
//   iexplore       the web browser: window "Internet Explorer"
//   TavoPhone      the phone dialer: window "Tavo Phone"
//   irsquirt       the infrared sender: copies the file named by its argument
//                  into <root>/system/infrared/outbox/ and ends (exit 1 when
//                  the file cannot be read)
//
// The windowed ones write their arguments, one per line, to
// <root>/system/standins/<name>.args and run until WM_QUIT, or until their
// device root is removed (a run that never closed them leaves nothing behind);
// they take --ui-script FILE like the suite's programs.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/DeviceRoot.h"
#include "platform/text/WideText.h"
#include "platform/ui/Automation.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"

namespace {

struct Program {
    const char* name;
    const char16_t* windowClass;
    const char16_t* title;
};

const Program kPrograms[] = {
    {"tmail", u"Inbox.MainWnd", u"Inbox"},
    {"pmail", u"Inbox.MainWnd", u"Inbox"},
    {"iexplore", u"IExplore", u"Internet Explorer"},
    {"tavophone", u"TavoPhone", u"Tavo Phone"},
};

LRESULT standInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        plat::ui::postQuitMessage(0);
        return 0;
    }
    return plat::ui::defWindowProc(window, message, wParam, lParam);
}

int beam(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return 1;
    }
    auto source = plat::hostPathFor(plat::utf8ToWide(arguments[0]));
    std::error_code ec;
    if (!source || !std::filesystem::is_regular_file(*source, ec)) {
        return 1;
    }
    auto outbox = plat::DeviceRoot::systemDir() / "infrared" / "outbox";
    std::filesystem::create_directories(outbox, ec);
    std::filesystem::copy_file(*source, outbox / source->filename(), std::filesystem::copy_options::overwrite_existing, ec);
    return ec ? 1 : 0;
}

void endWithDeviceRoot() {
    std::thread([root = plat::DeviceRoot::path()] {
        std::error_code ec;
        while (std::filesystem::exists(root, ec) || ec) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        std::_Exit(0);
    }).detach();
}

int runWindow(const Program& program, const std::vector<std::string>& arguments) {
    endWithDeviceRoot();
    auto folder = plat::DeviceRoot::systemDir() / "standins";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    {
        std::ofstream out(folder / (std::string(program.name) + ".args"), std::ios::trunc);
        for (const auto& argument : arguments) {
            out << argument << "\n";
        }
    }
    plat::ui::WNDCLASS windowClass;
    windowClass.lpfnWndProc = standInProc;
    windowClass.lpszClassName = program.windowClass;
    plat::ui::registerClass(windowClass);
    HWND window = plat::ui::createWindow(0, program.windowClass, program.title, WS_VISIBLE, plat::ui::CW_USEDEFAULT, 0,
                                         plat::ui::CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, nullptr);
    if (!window) {
        return 1;
    }
    return plat::ui::runMessageLoop();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    auto automation = plat::ui::startAutomationFromCommandLine(arguments);
    std::string name = std::filesystem::path(argv[0]).stem().string();
    std::string lower;
    for (char c : name) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lower == "irsquirt") {
        return beam(arguments);
    }
    for (const auto& program : kPrograms) {
        if (lower == program.name) {
            return runWindow(program, arguments);
        }
    }
    return 2;
}
