// Pages from the wire, laid out and painted: the entry check first, then the
// device layout of every page and the painting of the document, which must
// stay inside the records and keep its coordinate arithmetic in range.
// Input: 2 bytes client width, 2 bytes scroll x, 2 bytes scroll y, then the
// record set.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/browser/page/ColorTables.h"
#include "engine/browser/page/DeviceLayout.h"
#include "engine/browser/page/Document.h"
#include "engine/browser/page/DrawingSurface.h"
#include "engine/browser/page/PagePainter.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/page/RecordSet.h"
#include "fuzz/engine/FuzzRecordSet.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"

namespace {

int16_t signed16(const uint8_t* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qvr;
    if (size < 6) {
        return 0;
    }
    const int32_t clientWidth = (data[0] << 8) | data[1];
    const POINT scroll{signed16(data + 2), signed16(data + 4)};
    data += 6;
    size -= 6;
    if (CheckRecordSet(data, size) != kRecordOk) {
        return 0;
    }
    FuzzRecordSet set(data, size);
    for (auto& record : set.records) {
        LayoutPageToWidth(record.data(), LayoutMetrics{clientWidth, 13});
    }

    auto screen = plat::gdi::Surface::create(64, 64);
    plat::gdi::DeviceContext dc(screen);
    DrawingSurface surface{nullptr, &dc, nullptr};
    Document* document = DocumentCreate(&set, nullptr, -1, nullptr);
    const RECT clips[2] = {RECT{0, 0, 64, 64}, RECT{0, 0, 64, 64}};
    PaintDocument(document, clips, 2, scroll, POINT{}, &surface);
    DocumentFree(document, nullptr);
    clearPageColorTable();
    return 0;
}
