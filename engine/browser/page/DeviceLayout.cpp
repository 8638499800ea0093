#include "engine/browser/page/DeviceLayout.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "engine/browser/LocalAllocator.h"
#include "engine/browser/page/DrawingSurface.h"
#include "engine/browser/page/FontTable.h"
#include "engine/browser/page/LayoutRecords.h"
#include "engine/browser/page/OwnSitePage.h"
#include "engine/browser/page/PageRecord.h"

namespace qvr {

namespace {

// Form element kinds that the layout moves.
constexpr uint8_t kKindTextField = 128;
constexpr uint8_t kKindDropDownList = 130;
constexpr uint8_t kKindSubmitButton = 133;

constexpr size_t kLineItemsFirst = 16;
constexpr size_t kPageRunsFirst = 32;

// Runs carrying these marks are centred on their own instead of reflowed.
bool hasCentringMark(const char* text) { return std::strstr(text, "|--") || std::strstr(text, "--|"); }

// One text run collected from a block.
struct LineItem {
    uint8_t* run;
    RECT rect;
    uint16_t line;
    const char* text;
    int fontIndex;
    uint8_t flags;
    LONG width;
    LONG height;
    int64_t left;
    int64_t right;
};

struct BlockExtent {
    int64_t maxRight = 0;
    int64_t maxBottom = 0;
};

uint8_t flagsOf(const uint8_t* record) { return static_cast<uint8_t>(GetField(record, kFieldFlagByte)); }
int fontOf(const uint8_t* run) { return static_cast<int>(GetField(run, kFieldFontIndex)); }

void measure(const char* text, uint8_t flags, int fontIndex, LONG* width, LONG* height) {
    measureText(nullptr, flags, fontIndex, text, -1, width, height);
}

// The lists of a layout live on the local heap; appending to them throws
// std::bad_alloc when it runs out, which the layout of the page answers with
// kLayoutNoMemory.
using LineItems = LocalVector<LineItem>;
using PageRuns = LocalVector<RECT>;

// Step 1: the text runs of the block up to its first rule, numbered by line.
void collectLines(uint8_t* block, LineItems* items) {
    const uint8_t* end = NextRecord(block);
    uint16_t line = 0;
    LONG previousTop = 0;
    for (uint8_t* child = RecordData(block, kBlockChildrenOffset); child < end; child = NextRecord(child)) {
        const uint8_t kind = RecordKind(child);
        if (kind == kKindRule) {
            break;
        }
        const char* text = kind == kKindTextRun ? RunText(child) : nullptr;
        if (!text || hasCentringMark(text)) {
            continue;
        }
        const RECT rect = RecordRect(child);
        if (line == 0 || rect.top != previousTop) {
            if (line == std::numeric_limits<uint16_t>::max()) {
                break;  // no more line numbers: the rest of the block stays as it is
            }
            ++line;
        }
        previousTop = rect.top;
        items->push_back(LineItem{child, rect, line, text, kDefaultFontIndex, flagsOf(child), 0, 0, 0, 0});
    }
}

// Steps 2-4 for one line: places its items from `begin`, centres what fits,
// and moves the items that overflow onto the next line. Returns the index
// where the next line starts.
size_t placeLine(LineItems& items, size_t begin, int32_t clientWidth) {
    const size_t count = items.size();
    const uint16_t line = items[begin].line;
    size_t end = begin;
    while (end < count && items[end].line == line) {
        ++end;
    }
    const bool lastLine = end == count;

    int64_t running = 0;
    size_t placedEnd = end;
    for (size_t i = begin; i < end; ++i) {
        LineItem* item = &items[i];
        measure(item->text, item->flags, item->fontIndex, &item->width, &item->height);
        // The first item of a line is always placed, however wide: pushing it
        // on would only pile every later line onto the last one.
        if (i > begin && !lastLine && item->width + running > clientWidth) {
            placedEnd = i;
            break;
        }
        item->left = i == begin ? item->rect.left : running;
        item->right = item->left + item->width;
        running = item->right;
    }

    const int64_t extent = items[placedEnd - 1].right - items[begin].left;
    int64_t position = extent < clientWidth ? (clientWidth - extent) / 2 : 0;
    for (size_t i = begin; i < placedEnd; ++i) {
        LineItem* item = &items[i];
        item->left = position;
        item->right = position + item->width;
        position = item->right;
        SetCoordinateField(item->run, kFieldLeft, item->left);
        SetCoordinateField(item->run, kFieldRight, item->right);
    }

    if (placedEnd < end) {
        // Not the last line, so a next one exists: the overflow takes the
        // rectangle of its first item and is placed with it.
        const RECT next = items[end].rect;
        for (size_t i = placedEnd; i < end; ++i) {
            LineItem* item = &items[i];
            item->line = static_cast<uint16_t>(line + 1);
            item->rect = next;
            SetRecordRect(item->run, next);
        }
    }
    return placedEnd;
}

bool overlapsVertically(const RECT& a, const RECT& b) {
    return (a.top >= b.top && a.top <= b.bottom) || (a.bottom >= b.top && a.bottom <= b.bottom) ||
           (a.top <= b.top && a.bottom >= b.bottom);
}

// Whether an earlier run of the page lies wholly to the left of the last one
// and overlaps it vertically.
bool hasRunToTheLeft(const PageRuns& pageRuns) {
    const size_t last = pageRuns.size() - 1;
    const RECT& rect = pageRuns[last];
    for (size_t i = 0; i < last; ++i) {
        const RECT& earlier = pageRuns[i];
        if (earlier.right < rect.left && overlapsVertically(rect, earlier)) {
            return true;
        }
    }
    return false;
}

// Step 5: a second walk over the block that moves the runs in fonts other
// than the default one into that font and grows the block's extent.
void refitRuns(uint8_t* block, const LineItems& items, PageRuns* pageRuns, int32_t clientWidth, BlockExtent* extent) {
    const uint8_t* end = NextRecord(block);
    int64_t linesSeen = 0;
    int64_t lowestBottom = std::numeric_limits<int64_t>::min();
    int64_t heightIncrease = 0;
    bool measuredOwnFont = false;
    bool afterRule = false;
    size_t nextItem = 0;

    for (uint8_t* child = RecordData(block, kBlockChildrenOffset); child < end; child = NextRecord(child)) {
        const uint8_t kind = RecordKind(child);
        if (kind == kKindRule) {
            RECT rect = RecordRect(child);
            if (heightIncrease != 0 && linesSeen >= 1) {
                SetCoordinateField(child, kFieldTop, rect.top + 4 * (linesSeen - 1));
                SetCoordinateField(child, kFieldBottom, rect.bottom + 4 * (linesSeen - 1));
            }
            SetCoordinateField(child, kFieldRight, clientWidth);
            afterRule = true;
            continue;
        }
        const char* text = kind == kKindTextRun ? RunText(child) : nullptr;
        if (!text) {
            continue;
        }
        const LineItem* item = nullptr;
        if (nextItem < items.size() && items[nextItem].run == child) {
            item = &items[nextItem++];
        }
        const RECT rect = RecordRect(child);
        if (rect.bottom > lowestBottom) {
            ++linesSeen;
            lowestBottom = rect.bottom;
        }
        const int fontIndex = fontOf(child);
        if (fontIndex == kDefaultFontIndex) {
            continue;
        }
        pageRuns->push_back(rect);
        const uint8_t flags = flagsOf(child);
        LONG defaultWidth = 0, defaultHeight = 0;
        if (item && item->flags == flags && item->fontIndex == kDefaultFontIndex) {
            // Placing the line measured it so already.
            defaultWidth = item->width;
            defaultHeight = item->height;
        } else {
            measure(text, flags, kDefaultFontIndex, &defaultWidth, &defaultHeight);
        }
        if (!measuredOwnFont) {
            measuredOwnFont = true;
            LONG ownWidth = 0, ownHeight = 0;
            measure(text, flags, fontIndex, &ownWidth, &ownHeight);
            if (defaultHeight > ownHeight) {
                heightIncrease = defaultHeight - ownHeight;
            }
        }

        const int64_t oldWidth = static_cast<int64_t>(rect.right) - rect.left;
        if (!afterRule) {
            if (item) {
                extent->maxRight = std::max(extent->maxRight, item->right);
            } else if (hasCentringMark(text)) {
                const int64_t left = defaultWidth < clientWidth ? (clientWidth - defaultWidth) / 2 : 0;
                SetCoordinateField(child, kFieldLeft, left);
                SetCoordinateField(child, kFieldRight, left + oldWidth);
                extent->maxRight = std::max(extent->maxRight, left + defaultWidth);
            }
        } else if (hasRunToTheLeft(*pageRuns)) {
            const int64_t left = static_cast<int64_t>(rect.left) * 17 / 10;
            SetCoordinateField(child, kFieldLeft, left);
            SetCoordinateField(child, kFieldRight, left + oldWidth);
            extent->maxRight = std::max(extent->maxRight, left + defaultWidth);
        }
        if (heightIncrease != 0) {
            const int64_t down = 4 * (linesSeen - 1);
            const int64_t bottom = rect.bottom + down + heightIncrease;
            SetCoordinateField(child, kFieldTop, rect.top + down);
            SetCoordinateField(child, kFieldBottom, bottom);
            extent->maxBottom = std::max(extent->maxBottom, bottom);
        }
        const uint8_t defaultFont = kDefaultFontIndex;
        SetField(child, kFieldFontIndex, &defaultFont, 1);
    }
}

void layOutBlock(uint8_t* block, int32_t clientWidth, PageRuns* pageRuns, BlockExtent* extent) {
    LineItems items;
    items.reserve(kLineItemsFirst);
    collectLines(block, &items);
    for (size_t begin = 0; begin < items.size();) {
        begin = placeLine(items, begin, clientWidth);
    }
    refitRuns(block, items, pageRuns, clientWidth, extent);
}

// Moves a form element sideways, keeping its width, so that its right edge
// lands on `right`. Returns its new left edge.
int64_t moveRightEdgeTo(uint8_t* element, int64_t right) {
    const RECT rect = RecordRect(element);
    const int64_t left = right - (static_cast<int64_t>(rect.right) - rect.left);
    SetCoordinateField(element, kFieldLeft, left);
    SetCoordinateField(element, kFieldRight, right);
    return left;
}

void layOutForm(uint8_t* form, const LayoutMetrics& metrics) {
    const int64_t margin = static_cast<int64_t>(metrics.scrollBarHeight) + 10;
    const int64_t formRight = GetField(form, kFieldRight);
    uint8_t* submit = nullptr;
    uint8_t* lastList = nullptr;
    const uint8_t* end = NextRecord(form);
    for (uint8_t* element = RecordData(form, kBlockChildrenOffset); element < end; element = NextRecord(element)) {
        switch (RecordKind(element)) {
        case kKindTextField: SetCoordinateField(element, kFieldRight, metrics.clientWidth - margin - 2); break;
        case kKindSubmitButton:
            if (!submit) {
                submit = element;
            }
            break;
        case kKindDropDownList: lastList = element; break;
        default: break;
        }
    }
    if (!submit || GetField(submit, kFieldLeft) == 0) {
        return;
    }
    const int64_t submitLeft = moveRightEdgeTo(submit, formRight - margin);
    if (lastList) {
        moveRightEdgeTo(lastList, submitLeft - 2);
    }
}

}  // namespace

int LayoutPageToWidth(uint8_t* page, const LayoutMetrics& metrics) {
    if (!page || RecordKind(page) != kKindPage) {
        return kRecordNotPage;
    }
    const int64_t oldWidth = GetField(page, kFieldPageWidth);
    const int64_t oldHeight = GetField(page, kFieldPageHeight);
    PageRuns pageRuns;
    try {
        pageRuns.reserve(kPageRunsFirst);
    } catch (const std::bad_alloc&) {
        return kLayoutNoMemory;
    }

    int result = kLayoutOk;
    int64_t width = oldWidth;
    int64_t height = oldHeight;
    const uint8_t* end = NextRecord(page);
    for (uint8_t* child = RecordData(page, kPageChildrenOffset); child < end; child = NextRecord(child)) {
        if (RecordKind(child) == kKindForm) {
            layOutForm(child, metrics);
            continue;
        }
        if (RecordKind(child) != kKindBlock) {
            continue;
        }
        BlockExtent extent;
        try {
            layOutBlock(child, metrics.clientWidth, &pageRuns, &extent);
        } catch (const std::bad_alloc&) {
            result = kLayoutNoMemory;
            break;
        }
        const RECT rect = RecordRect(child);
        if (extent.maxBottom > static_cast<int64_t>(rect.bottom) - rect.top) {
            SetCoordinateField(child, kFieldBottom, rect.top + extent.maxBottom);
        }
        if (extent.maxRight > static_cast<int64_t>(rect.right) - rect.left) {
            SetCoordinateField(child, kFieldRight, rect.left + extent.maxRight);
        }
        width = std::max(width, extent.maxRight);
        height = std::max(height, extent.maxBottom);
    }

    if (width > oldWidth) {
        SetCoordinateField(page, kFieldPageWidth, width);
    }
    if (height > oldHeight) {
        SetCoordinateField(page, kFieldPageHeight, height);
    }
    return result;
}

}  // namespace qvr
