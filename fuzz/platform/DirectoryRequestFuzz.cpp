// What another process of the device may write to this process's window
// directory: requests, one after the other, as the listener takes them from
// a connection, each then checked against what may cross processes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/ui/CrossProcessMessages.h"
#include "platform/ui/DirectoryWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> rest(data, size);
    for (;;) {
        plat::ui::wire::Request request;
        size_t used = 0;
        if (plat::ui::wire::parseRequest(rest, request, used) != plat::ui::wire::ParseState::Complete) {
            return 0;
        }
        if (used == 0 || used > rest.size() || request.className.size() > plat::ui::wire::kMaxText ||
            request.title.size() > plat::ui::wire::kMaxText) {
            __builtin_trap();
        }
        if (plat::ui::acceptsFromOtherProcess(request.className, request.header.message) &&
            !plat::ui::mayCrossProcesses(request.header.message)) {
            __builtin_trap();  // what a class takes must pass the sender's check too
        }
        rest = rest.subspan(used);
    }
}
