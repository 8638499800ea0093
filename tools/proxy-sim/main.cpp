// proxy-sim: the proxy server's side of the vosk protocol on loopback.
//
//   proxy-sim --pages FOLDER [--user NAME:PASSWORD]... [--compress]
//             [--encrypt] [--no-tunnel] [--no-key-exchange] [--demo] [--port N]
//             [--endless-more | --drip MS | --endless-header]
//
// --demo adds the demo site (DemoPages.h). The last three make a hostile
// proxy for the client's bounds: pages sent again and again, each packet
// saying "more follows"; pages dripped one byte every MS milliseconds; a reply
// header line that never ends.
//
// --port listens on that loopback port (1 to 65535), else on one the system
// chooses. Serves until stdin closes; prints the port it listens on.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/process/CommandLineUsage.h"
#include "tools/proxy-sim/DemoPages.h"
#include "tools/proxy-sim/ProxySimulator.h"

namespace {

// True marks an option that takes the next argument as its value. The names and flags match the
// parsing loop in main, which consumes a value for the same four options, so a new option needs an
// entry here, a branch there and a line in the usage text.
constexpr plat::ProgramOption kOptions[] = {
    {"--pages", true},     {"--user", true},   {"--compress"},   {"--encrypt"},        {"--no-tunnel"},  {"--demo"},
    {"--no-key-exchange"}, {"--endless-more"}, {"--drip", true}, {"--endless-header"}, {"--port", true},
};
constexpr plat::ProgramUsage kUsage{
    "proxy-sim",
    "usage: proxy-sim [--pages FOLDER] [--user NAME:PASSWORD]... [--compress]\n"
    "                 [--encrypt] [--no-tunnel] [--no-key-exchange] [--demo] [--port N]\n"
    "                 [--endless-more | --drip MS | --endless-header]\n"
    "The proxy server's side of the vosk protocol on loopback: prints the port it\n"
    "listens on and serves until its standard input closes.\n"
    "  --pages FOLDER      the pages listed in FOLDER/pages.txt\n"
    "  --demo              the demo site\n"
    "  --port N            listens on that loopback port, else on one the system chooses\n"
    "  --endless-more      a hostile proxy: pages sent again and again, each saying more follows\n"
    "  --drip MS           a hostile proxy: pages dripped one byte every MS milliseconds\n"
    "  --endless-header    a hostile proxy: a reply header line that never ends\n",
    kOptions};

}  // namespace

// Arguments are collected into locals first, because the simulator takes its options at
// construction; users and pages are then added before it starts to listen. Ends with 1 when the
// pages cannot be read or the port cannot be opened.
int main(int argc, char** argv) {
    if (auto answered = plat::answerCommandLine(kUsage, argc, argv))
        return *answered;
    proxysim::ProxyOptions options;
    std::string pages;
    std::vector<std::pair<std::string, std::string>> users;
    bool demo = false;
    // 0 stands for no --port given, and leaves the choice to the system.
    uint16_t port = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that needs a value but comes last fails the i + 1 < argc test and falls
        // through to the refusal at the end of the chain.
        if (arg == "--pages" && i + 1 < argc) {
            pages = argv[++i];
        } else if (arg == "--user" && i + 1 < argc) {
            std::string nameAndPassword = argv[++i];
            // Splits at the first colon, so a password may contain colons but a name may not:
            // "ann:a:b" gives the name "ann" and the password "a:b".
            size_t colon = nameAndPassword.find(':');
            if (colon == std::string::npos) {
                return plat::refuseCommandLine(kUsage, "--user needs NAME:PASSWORD");
            }
            users.emplace_back(nameAndPassword.substr(0, colon), nameAndPassword.substr(colon + 1));
        } else if (arg == "--compress") {
            options.compress = true;
        } else if (arg == "--encrypt") {
            options.encryptAlways = true;
        } else if (arg == "--no-tunnel") {
            options.tunnel = false;
        } else if (arg == "--port" && i + 1 < argc) {
            char* end = nullptr;
            const long number = std::strtol(argv[++i], &end, 10);
            // A trailing character, as in "80x", leaves end short of the terminator. An empty
            // value parses as 0 and fails the range. The range must be checked before the cast to
            // 16 bits, where 65536 would become 0 and quietly mean "any port".
            if (!end || *end != '\0' || number < 1 || number > 65535) {
                std::cerr << "proxy-sim: --port N needs a port from 1 to 65535\n";
                return 2;
            }
            port = static_cast<uint16_t>(number);
        } else if (arg == "--demo") {
            demo = true;
        } else if (arg == "--no-key-exchange") {
            options.keyExchange = false;
        } else if (arg == "--endless-more") {
            // The three hostile styles share this one field, so the last one on the command line
            // decides.
            options.mode = proxysim::ReplyStyle::EndlessMore;
        } else if (arg == "--endless-header") {
            options.mode = proxysim::ReplyStyle::EndlessHeader;
        } else if (arg == "--drip" && i + 1 < argc) {
            options.mode = proxysim::ReplyStyle::Drip;
            char* end = nullptr;
            const long ms = std::strtol(argv[++i], &end, 10);
            // The upper bound is ten minutes, which also keeps the value within int for the cast
            // below.
            if (!end || *end != '\0' || ms <= 0 || ms > 600000) {
                return plat::refuseCommandLine(kUsage, "--drip MS needs milliseconds from 1 to 600000");
            }
            options.dripIntervalMs = static_cast<int>(ms);
        } else {
            return plat::refuseCommandLine(kUsage, "unknown argument " + arg);
        }
    }
    proxysim::ProxySimulator proxy(options);
    for (const auto& [name, password] : users) {
        proxy.addUser(name, password);
    }
    if (demo) {
        for (const auto& [url, record] : proxysim::demoPages()) {
            proxy.addPage(url, record);
        }
    }
    // Without --pages nothing is loaded and the proxy still starts. A folder that cannot be read
    // ends the program before it listens.
    if (!pages.empty() && !proxy.loadPages(pages)) {
        std::cerr << "proxy-sim: cannot read " << pages << "/pages.txt\n";
        return 1;
    }
    if (!proxy.start(port)) {
        // The port is named only when one was asked for.
        std::cerr << "proxy-sim: cannot listen" << (port ? " on port " + std::to_string(port) : "") << "\n";
        return 1;
    }
    // Read after start(), since a port chosen by the system is not known earlier. std::endl
    // flushes, so a parent process reading through a pipe gets the number at once.
    std::cout << proxy.port() << std::endl;
    std::string line;
    // Input lines are discarded; the loop only holds the main thread until end of file, while the
    // proxy goes on serving.
    while (std::getline(std::cin, line)) {
    }
    proxy.stop();
    return 0;
}
