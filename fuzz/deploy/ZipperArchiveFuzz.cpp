// The self-installer's archive reader and image trailer on arbitrary bytes:
// every member handed out must carry a safe name and lie inside the input.

#include <cstdint>
#include <cstdlib>

#include "deploy/zipper/ArchiveReader.h"
#include "deploy/zipper/SelfInstallerImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> input(data, size);
    ArchiveReader reader(input);
    ArchiveItem item;
    size_t items = 0;
    while (reader.next(item)) {
        if (++items > size + 1)
            std::abort();  // every item consumes input
        if (item.kind == ArchiveItem::Kind::Member) {
            if (!isSafeArchiveMemberName(item.name))
                std::abort();
            if (item.data.data() < data || item.data.data() + item.data.size() > data + size)
                std::abort();
        }
    }
    if (size >= 4) {
        std::array<uint8_t, 4> trailer{data[size - 4], data[size - 3], data[size - 2], data[size - 1]};
        if (auto package = locatePackage(size, trailer)) {
            if (package->offset + package->size + kImageTrailerSize != size)
                std::abort();
        }
    }
    return 0;
}
