// Stored property-database records read back from a volume file, which may be
// damaged: decoding must reject or accept without harm, and what it accepts
// must encode back to the same bytes and sort without trouble.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/objectstore/RecordCodec.h"
#include "platform/objectstore/SortKey.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto props = plat::RecordCodec::decode(data, size);
    if (props) {
        if (plat::RecordCodec::encode(*props) != std::vector<uint8_t>(data, data + size))
            __builtin_trap();
        std::vector<bool> seen(65536);
        for (const plat::Property& p : *props) {
            // A sort order finds the first property with its id.
            if (seen[p.id])
                continue;
            seen[p.id] = true;
            plat::SortOrder order{p.id, p.type == plat::PropType::String ? plat::PropType::String : plat::PropType::UI4,
                                  (p.id & 1) != 0, (p.id & 2) != 0, (p.id & 4) != 0};
            if (plat::SortKey::isComparable(order, p.type) && !plat::SortKey::forRecord(order, *props))
                __builtin_trap();
        }
    }
    auto sorts = plat::RecordCodec::decodeSortOrders(data, size);
    if (sorts) {
        auto bytes = plat::RecordCodec::encodeSortOrders(*sorts);
        auto again = plat::RecordCodec::decodeSortOrders(bytes.data(), bytes.size());
        if (!again || again->size() != sorts->size())
            __builtin_trap();
    }
    return 0;
}
