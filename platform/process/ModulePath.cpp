/*
 * Asks the dynamic loader which file holds an address and rewrites that file's name as a device
 * path beside the running program; anything not named like a library yields the program's own
 * path.
 */
#include "platform/process/ModulePath.h"

#include <dlfcn.h>

#include <filesystem>

#include "platform/process/Process.h"
#include "platform/text/WideText.h"

namespace plat {

std::u16string modulePathContaining(const void* address) {
    std::u16string program = executablePath();
    Dl_info info{};
    if (!address || ::dladdr(address, &info) == 0 || !info.dli_fname) {
        return program;
    }
    std::string file = std::filesystem::path(info.dli_fname).filename().string();
    // At least one character must remain between "lib" and ".so": "lib.so" has size 6 and is
    // rejected, "libA.so" gives "A".
    if (file.size() <= 6 || file.compare(0, 3, "lib") != 0 || file.compare(file.size() - 3, 3, ".so") != 0) {
        return program;
    }
    size_t slash = program.rfind(u'\\');
    std::u16string folder = slash == std::u16string::npos ? std::u16string(u"\\") : program.substr(0, slash + 1);
    return folder + utf8ToWide(file.substr(3, file.size() - 6)) + u".dll";
}

}  // namespace plat
