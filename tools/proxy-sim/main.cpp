// proxy-sim: the proxy server's side of the vosk protocol on loopback.
//
//   proxy-sim --pages FOLDER [--user NAME:PASSWORD]... [--compress]
//             [--encrypt] [--no-tunnel] [--no-key-exchange] [--demo]
//
// --demo adds the demo site (DemoPages.h).
//
// Serves until stdin closes; prints the port it listens on.

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "tools/proxy-sim/DemoPages.h"
#include "tools/proxy-sim/ProxySimulator.h"

int main(int argc, char** argv) {
    proxysim::ProxyOptions options;
    std::string pages;
    std::vector<std::pair<std::string, std::string>> users;
    bool demo = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--pages" && i + 1 < argc) {
            pages = argv[++i];
        } else if (arg == "--user" && i + 1 < argc) {
            std::string nameAndPassword = argv[++i];
            size_t colon = nameAndPassword.find(':');
            if (colon == std::string::npos) {
                std::cerr << "proxy-sim: --user NAME:PASSWORD\n";
                return 2;
            }
            users.emplace_back(nameAndPassword.substr(0, colon), nameAndPassword.substr(colon + 1));
        } else if (arg == "--compress") {
            options.compress = true;
        } else if (arg == "--encrypt") {
            options.encryptAlways = true;
        } else if (arg == "--no-tunnel") {
            options.tunnel = false;
        } else if (arg == "--demo") {
            demo = true;
        } else if (arg == "--no-key-exchange") {
            options.keyExchange = false;
        } else {
            std::cerr << "proxy-sim: unknown argument " << arg << "\n";
            return 2;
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
    if (!pages.empty() && !proxy.loadPages(pages)) {
        std::cerr << "proxy-sim: cannot read " << pages << "/pages.txt\n";
        return 1;
    }
    if (!proxy.start()) {
        std::cerr << "proxy-sim: cannot listen\n";
        return 1;
    }
    std::cout << proxy.port() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    proxy.stop();
    return 0;
}
