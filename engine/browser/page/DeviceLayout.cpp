#include "engine/browser/page/DeviceLayout.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/browser/page/DrawingSurface.h"
#include "engine/browser/page/FontTable.h"
#include "engine/browser/GrowableArray.h"
#include "engine/browser/page/LayoutRecords.h"
#include "engine/browser/page/OwnSitePage.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/widget/WidgetWindowState.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowMessages.h"

namespace qvr {

namespace {

// Form element kinds that the layout moves.
constexpr uint8_t kKindTextField = 128;
constexpr uint8_t kKindDropDownList = 130;
constexpr uint8_t kKindSubmitButton = 133;

constexpr int32_t kLineItemsFirst = 16;
constexpr int32_t kLineItemsStep = 16;
constexpr int32_t kPageRunsFirst = 32;
constexpr int32_t kPageRunsStep = 32;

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

LineItem* itemAt(const GrowableArray& items, int32_t index) { return static_cast<LineItem*>(items.at(index)); }

// Step 1: the text runs of the block up to its first rule, numbered by line.
bool collectLines(uint8_t* block, GrowableArray* items) {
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
        LineItem item{child, rect, line, text, kDefaultFontIndex, flagsOf(child), 0, 0, 0, 0};
        if (arrayAppend(items, &item, 1) < 0) {
            return false;
        }
    }
    return true;
}

// Steps 2-4 for one line: places its items from `begin`, centres what fits,
// and moves the items that overflow onto the next line. Returns the index
// where the next line starts.
int32_t placeLine(GrowableArray& items, int32_t begin, int32_t clientWidth) {
    const int32_t count = items.count();
    const uint16_t line = itemAt(items, begin)->line;
    int32_t end = begin;
    while (end < count && itemAt(items, end)->line == line) {
        ++end;
    }
    const bool lastLine = end == count;

    int64_t running = 0;
    int32_t placedEnd = end;
    for (int32_t i = begin; i < end; ++i) {
        LineItem* item = itemAt(items, i);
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

    const int64_t extent = itemAt(items, placedEnd - 1)->right - itemAt(items, begin)->left;
    int64_t position = extent < clientWidth ? (clientWidth - extent) / 2 : 0;
    for (int32_t i = begin; i < placedEnd; ++i) {
        LineItem* item = itemAt(items, i);
        item->left = position;
        item->right = position + item->width;
        position = item->right;
        SetCoordinateField(item->run, kFieldLeft, item->left);
        SetCoordinateField(item->run, kFieldRight, item->right);
    }

    if (placedEnd < end) {
        // Not the last line, so a next one exists: the overflow takes the
        // rectangle of its first item and is placed with it.
        const RECT next = itemAt(items, end)->rect;
        for (int32_t i = placedEnd; i < end; ++i) {
            LineItem* item = itemAt(items, i);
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
bool hasRunToTheLeft(const GrowableArray& pageRuns) {
    const int32_t last = pageRuns.lastIndex;
    const RECT& rect = *static_cast<const RECT*>(pageRuns.at(last));
    for (int32_t i = 0; i < last; ++i) {
        const RECT& earlier = *static_cast<const RECT*>(pageRuns.at(i));
        if (earlier.right < rect.left && overlapsVertically(rect, earlier)) {
            return true;
        }
    }
    return false;
}

// Step 5: a second walk over the block that moves the runs in fonts other
// than the default one into that font and grows the block's extent.
bool refitRuns(uint8_t* block, const GrowableArray& items, GrowableArray* pageRuns, int32_t clientWidth,
               BlockExtent* extent) {
    const uint8_t* end = NextRecord(block);
    int64_t linesSeen = 0;
    int64_t lowestBottom = std::numeric_limits<int64_t>::min();
    int64_t heightIncrease = 0;
    bool measuredOwnFont = false;
    bool afterRule = false;
    int32_t nextItem = 0;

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
        if (nextItem < items.count() && itemAt(items, nextItem)->run == child) {
            item = itemAt(items, nextItem++);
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
        if (arrayAppend(pageRuns, &rect, 1) < 0) {
            return false;
        }
        const uint8_t flags = flagsOf(child);
        LONG defaultWidth = 0, defaultHeight = 0;
        measure(text, flags, kDefaultFontIndex, &defaultWidth, &defaultHeight);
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
    return true;
}

bool layOutBlock(uint8_t* block, int32_t clientWidth, GrowableArray* pageRuns, BlockExtent* extent) {
    GrowableArray items;
    if (!arrayInit(&items, sizeof(LineItem), kLineItemsFirst, kLineItemsStep)) {
        return false;
    }
    bool done = collectLines(block, &items);
    if (done) {
        for (int32_t begin = 0; begin < items.count();) {
            begin = placeLine(items, begin, clientWidth);
        }
        done = refitRuns(block, items, pageRuns, clientWidth, extent);
    }
    arrayFree(&items, false);
    return done;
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
        case kKindTextField:
            SetCoordinateField(element, kFieldRight, metrics.clientWidth - margin - 2);
            break;
        case kKindSubmitButton:
            if (!submit) {
                submit = element;
            }
            break;
        case kKindDropDownList:
            lastList = element;
            break;
        default:
            break;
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
    GrowableArray pageRuns;
    if (!arrayInit(&pageRuns, sizeof(RECT), kPageRunsFirst, kPageRunsStep)) {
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
        if (!layOutBlock(child, metrics.clientWidth, &pageRuns, &extent)) {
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
    arrayFree(&pageRuns, false);
    return result;
}

void LayoutPage(uint8_t* page, HWND window) {
    if (!page || !window || !OwnSitePage::flagOfPage(page)) {
        return;
    }
    {
        WidgetWindowState::PaintingSuppression suppressed;
        SCROLLINFO empty;
        empty.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        plat::ui::setScrollInfo(window, SB_HORZ, &empty, FALSE);
        plat::ui::setScrollInfo(window, SB_VERT, &empty, FALSE);
    }
    RECT client{};
    if (!plat::ui::getClientRect(window, &client)) {
        return;
    }
    LayoutMetrics metrics;
    metrics.clientWidth = client.right - client.left;
    metrics.scrollBarHeight = plat::gdi::systemMetric(plat::gdi::SM_CYHSCROLL);
    LayoutPageToWidth(page, metrics);
}

}  // namespace qvr
