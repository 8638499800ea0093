// The desktop-sync package parser on arbitrary bytes: it must never read
// outside them, and a usable package's parts must lie inside the package.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "deploy/sync/SyncPackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SyncPackage package = SyncPackage::parse({data, size});
    if (package.verdict() == SyncPackage::Verdict::Usable) {
        for (const SyncPackage::Part* part : {&package.connectionDatabase(), &package.pagePackage()}) {
            if (part->present() && part->offset + part->size > size) {
                std::abort();
            }
        }
    }
    return 0;
}
