// devctl files: lists a folder of the device's file system.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/text/WideText.h"
#include "tools/devctl/Command.h"

namespace fs = std::filesystem;

namespace devctl {

namespace {

// Lists a device folder, or shows a single file, by mapping the device path to a host path and
// reading that with std::filesystem. Entries are collected and sorted before anything is printed,
// so a listing that fails halfway prints just the error. The error_code overloads are used for
// file system queries, which report failures through ec.
void printEntry(const fs::directory_entry& entry, const std::string& name) {
    std::error_code ec;
    if (entry.is_directory(ec)) {
        std::printf("%12s  %s\\\n", "<dir>", name.c_str());
    } else {
        auto size = entry.file_size(ec);
        // A size that cannot be read is shown as 0, so the entry still appears in the list.
        std::printf("%12llu  %s\n", ec ? 0ULL : static_cast<unsigned long long>(size), name.c_str());
    }
}

int run(const Args& args) {
    if (args.size() > 1) {
        std::fprintf(stderr, "usage: devctl files [device path]\n");
        return 2;
    }
    // Without an argument the path is a single backslash, the root of the device's files.
    std::string devicePath = args.empty() ? "\\" : args[0];
    auto host = plat::hostPathFor(plat::utf8ToWide(devicePath));
    if (!host) {
        std::fprintf(stderr, "devctl: files: '%s' is outside the device's files\n", devicePath.c_str());
        return 1;
    }
    std::error_code ec;
    fs::directory_entry target(*host, ec);
    if (ec || !target.exists(ec)) {
        std::fprintf(stderr, "devctl: files: '%s' does not exist\n", devicePath.c_str());
        return 1;
    }
    if (!target.is_directory(ec)) {
        // A path that names a file prints that one entry, with its full device path in place of
        // the bare name.
        printEntry(target, plat::wideToUtf8(plat::devicePathFor(*host)));
        return 0;
    }
    std::vector<std::pair<std::u16string, fs::directory_entry>> entries;
    // A failed open or increment sets ec and ends the loop, so ec has to be checked afterwards to
    // tell a complete list from a broken one.
    for (fs::directory_iterator it(*host, ec), end; !ec && it != end; it.increment(ec)) {
        entries.emplace_back(plat::utf8ToWide(it->path().filename().string()), *it);
    }
    if (ec) {
        std::fprintf(stderr, "devctl: files: cannot list '%s': %s\n", devicePath.c_str(), ec.message().c_str());
        return 1;
    }
    // Lower case is used for comparing only, the names are printed as they are: "b.txt" and
    // "A.txt" come out as A.txt, b.txt. The order of two names that differ only in case is
    // unspecified.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return plat::wideToLower(a.first) < plat::wideToLower(b.first); });
    std::printf("%s\n", plat::wideToUtf8(plat::devicePathFor(*host)).c_str());
    for (const auto& [name, entry] : entries) {
        printEntry(entry, plat::wideToUtf8(name));
    }
    return 0;
}

const CommandRegistration registration({"files", "files [device path]", "list a folder of the device's files", &run});

}  // namespace

}  // namespace devctl
