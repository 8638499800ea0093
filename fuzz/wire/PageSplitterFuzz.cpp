// Pages the proxy simulator cuts into a page with sub-pages: any bytes, with
// a limit the input's first two bytes choose. A page that is cut comes back
// as records that each fit the limit.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/proxy-sim/PageSplitter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace proxysim;
    if (size < 2) {
        return 0;
    }
    const size_t largest = (size_t{data[0]} << 8 | data[1]) + 1;
    const Bytes page(data + 2, data + size);
    const std::vector<Bytes> records = splitLongPage(page, largest);
    if (records.empty()) {
        std::abort();
    }
    if (records.size() == 1) {
        return 0;
    }
    for (const Bytes& record : records) {
        if (record.size() > largest) {
            std::abort();
        }
    }
    return 0;
}
