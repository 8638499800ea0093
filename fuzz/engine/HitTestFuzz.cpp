// Hit testing and find in page over pages from the wire: the entry check
// first, then a hit test at a point, the hit information it leads to, and a
// find in page that runs to the end of the document. Everything must stay
// inside the records and keep its coordinate arithmetic in range.
// Input: 2 bytes x, 2 bytes y, 2 bytes scroll x, 2 bytes scroll y (signed),
// 4 bytes of search text (up to the first NUL), then the record set.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/browser/page/Document.h"
#include "engine/browser/page/FindInPage.h"
#include "engine/browser/page/HitTest.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/page/RecordSet.h"
#include "engine/browser/widget/WidgetInstance.h"
#include "fuzz/engine/FuzzRecordSet.h"

namespace {

int16_t signed16(const uint8_t* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }

constexpr size_t kHeader = 12;
constexpr int kMaxMatches = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qvr;
    if (size < kHeader) {
        return 0;
    }
    const POINT point{signed16(data), signed16(data + 2)};
    const POINT scroll{signed16(data + 4), signed16(data + 6)};
    char text[5] = {static_cast<char>(data[8]), static_cast<char>(data[9]), static_cast<char>(data[10]),
                    static_cast<char>(data[11]), 0};
    data += kHeader;
    size -= kHeader;
    if (CheckRecordSet(data, size) != kRecordOk) {
        return 0;
    }
    FuzzRecordSet set(data, size);
    WidgetInstance* widget = WidgetInstanceCreate(nullptr, nullptr, nullptr, nullptr);
    Document* document = widget ? DocumentCreate(&set, nullptr, -1, nullptr) : nullptr;
    if (!document || !LoaderPushDocument(&widget->loader, document)) {
        DocumentFree(document, nullptr);
        WidgetInstanceDestroy(widget);
        return 0;
    }

    POINT bitmap{};
    HitTest(&widget->loader, point, scroll, POINT{}, &bitmap);
    HitInformation info;
    RECT rect{};
    GetHitInformation(&widget->loader, bitmap, &info, &rect);

    FindState* state = nullptr;
    FindMatchRect match{};
    int32_t result = WidgetFindInPage(widget, &match, text[0] ? text : "a", &state);
    for (int i = 0; result == kFindOk && i < kMaxMatches; ++i) {
        result = WidgetFindInPage(widget, &match, nullptr, &state);
    }
    WidgetFindInPage(nullptr, nullptr, nullptr, &state);
    WidgetInstanceDestroy(widget);
    return 0;
}
