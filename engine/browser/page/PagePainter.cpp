/*
 * Paints a document by a depth-first walk of its record tree, starting at record 0. paintPage goes
 * through a page's children, paintBlock through a block's, and paintSubPage re-enters paintPage
 * with another record of the same set. One PaintContext travels through the walk and carries the
 * nesting depth, the number of sub-page paints and the URL and flag of the page being painted. The
 * first result other than kRecordOk stops every loop on the way up and becomes the result of the
 * whole paint.
 */
#include "engine/browser/page/PagePainter.h"

#include <cstring>

#include "engine/browser/LocalMemory.h"
#include "engine/browser/page/ColorTables.h"
#include "engine/browser/page/Document.h"
#include "engine/browser/page/EngineRect.h"
#include "engine/browser/page/LayoutRecords.h"
#include "engine/browser/page/OwnSitePage.h"
#include "engine/browser/page/PageRecord.h"

namespace qvr {

namespace {

constexpr uint8_t kRuleFrame = 0x10;
constexpr uint8_t kRuleRising = 0x20;

// Declared ahead because the calls form a ring: paintPage, paintBlock, paintSubPage, paintPage.
int32_t paintPage(PaintContext& context, uint8_t* page, POINT origin, int32_t pageIndex);

// The update rectangle, when the context has one.
const RECT* updateRect(const PaintContext& context) {
    return context.clipCount >= kPaintClipRects ? &context.clip[kUpdateClip] : nullptr;
}

// Without an update rectangle the answer is false, so paintBlock then skips every block with all
// it contains.
bool meetsUpdate(const PaintContext& context, const RECT& rect) {
    const RECT* update = updateRect(context);
    return update && rectIntersect(rect, *update, nullptr);
}

uint8_t flagsOf(const uint8_t* record) { return static_cast<uint8_t>(GetField(record, kFieldFlagByte)); }

int32_t paintTextRun(PaintContext& context, uint8_t* run, RECT rect) {
    const char* text = RunText(run);
    if (!text) {
        return kRecordMalformed;
    }
    const uint8_t flags = flagsOf(run);
    const int fontIndex = static_cast<int>(GetField(run, kFieldFontIndex));
    setTextStyle(context.surface, flags, GetField(run, kFieldTextColour), fontIndex);
    // Laid out once: measured for the widening, then drawn.
    const plat::gdi::TextLine line = layOutText(flags, fontIndex, text, -1);
    const LONG width = line.width();
    const int64_t widening = static_cast<int64_t>(width) - (static_cast<int64_t>(rect.right) - rect.left);
    if (widening > 0) {
        rect.right = addCoordinates(rect.right, static_cast<LONG>(widening));
        // The stored right edge grows by the difference instead of taking rect.right, because rect
        // is in window coordinates and the record keeps its own.
        if (context.pageFlag) {
            SetCoordinateField(run, kFieldRight, GetField(run, kFieldRight) + widening);
        }
    }
    drawText(context.surface, line, rect);
    return kRecordOk;
}

void paintRule(PaintContext& context, const uint8_t* rule, const RECT& rect) {
    const uint8_t flags = flagsOf(rule);
    // The frame bit wins: flags 0x30 draw a frame, 0x20 alone a line from bottom left to top
    // right, and neither bit a line from top left to bottom right.
    if (flags & kRuleFrame) {
        drawFrame(context.surface, rect.left, rect.top, rect.right, rect.bottom);
    } else if (flags & kRuleRising) {
        drawLine(context.surface, rect.left, rect.bottom, rect.right, rect.top);
    } else {
        drawLine(context.surface, rect.left, rect.top, rect.right, rect.bottom);
    }
}

int32_t paintImage(PaintContext& context, const uint8_t* image, const RECT& rect) {
    uint32_t length = 0;
    const uint8_t* bitmap = FirstTextChild(image, &length);
    if (!bitmap) {
        return kRecordMalformed;
    }
    drawBitmap(context.surface, bitmap, length, rect);
    return kRecordOk;
}

// A crossed frame where a sub-page's page has not arrived yet.
void paintPlaceholder(PaintContext& context, const RECT& rect) {
    drawFrame(context.surface, rect.left, rect.top, rect.right, rect.bottom);
    drawLine(context.surface, rect.left, rect.top, rect.right, rect.bottom);
    drawLine(context.surface, rect.left, rect.bottom, rect.right, rect.top);
}

int32_t paintSubPage(PaintContext& context, const uint8_t* subPage, const RECT& placed, const RECT& window,
                     const BlockPlacement& block) {
    // A sub-page without a URL child draws nothing and is no error, so the rest of its block is
    // still painted.
    const uint8_t* url = FindChild(subPage, kBlockChildrenOffset, kKindString);
    if (!url) {
        return kRecordOk;
    }
    const char* text = reinterpret_cast<const char*>(RecordData(url, 4));
    int32_t index = 0;
    const int32_t found =
        FindPageByUrl(context.document->records, text, static_cast<uint32_t>(std::strlen(text)), &index);
    // The placeholder does not turn the result into a success: kRecordNotFound is returned just
    // below and ends the walk, so elements after this sub-page are not drawn.
    if (found == kRecordNotFound) {
        paintPlaceholder(context, window);
    }
    if (found != kRecordOk) {
        return found;
    }
    // This counts paints over the whole walk and is not lowered on return, unlike depth. Nesting
    // alone would not bound the work: if ten pages in a row each show the next one twice, the last
    // is painted 1024 times although no page contains itself.
    if (++context.subPagePaints > kMaxSubPagePaints) {
        return kRecordMalformed;
    }
    // The sub-page's page is painted with its own URL and flag; the enclosing
    // page's come back for the rest of its block.
    const char* pageUrl = context.pageUrl;
    const uint32_t pageFlag = context.pageFlag;
    const int32_t result =
        paintPage(context, context.document->records->GetRecord(index), SubPageOrigin(block, placed), index);
    context.pageUrl = pageUrl;
    context.pageFlag = pageFlag;
    return result;
}

int32_t paintBlock(PaintContext& context, uint8_t* block, POINT origin, int32_t pageIndex) {
    const BlockPlacement placement = PlaceBlock(block, origin);
    // A block outside the update rectangle is dropped together with its children, which are not
    // tested one by one.
    if (!meetsUpdate(context, placement.moved)) {
        return kRecordOk;
    }
    // The depth keeps counting through sub-pages, since they share this context, so blocks spread
    // over several nested pages are bounded together.
    if (context.depth >= kMaxPaintDepth) {
        return kRecordMalformed;
    }
    // From here to the matching decrement there is no return; a failing child only ends the loop,
    // which keeps the count balanced.
    ++context.depth;
    // The moved rectangle already holds the origin, so an enclosing origin
    // counts again for every nested block, form and sub-page.
    const POINT inner = NestedBlockOrigin(placement);
    int32_t result = kRecordOk;
    const uint8_t* end = NextRecord(block);
    for (uint8_t* child = RecordData(block, kBlockChildrenOffset); child < end && result == kRecordOk;
         child = NextRecord(child)) {
        const uint8_t kind = RecordKind(child);
        if (kind == kKindBlock) {
            result = paintBlock(context, child, inner, pageIndex);
            continue;
        }
        if (kind == kKindForm) {
            // Forms are handed over without the update test, so the form painter gets those
            // outside the rectangle too; without a form painter they are passed over.
            if (context.formPainter) {
                result = context.formPainter(&context, inner, pageIndex, child);
            }
            continue;
        }
        // Other kinds are passed over before a rectangle is taken from them: the record check
        // promises only 4 bytes for a kind it does not know in a block.
        if (kind != kKindTextRun && kind != kKindRule && kind != kKindImage && kind != kKindSubPage) {
            continue;
        }
        const RECT element = PlacedElementRect(child, placement);
        if (!meetsUpdate(context, element)) {
            continue;
        }
        // A sub-page needs both rectangles: this one for its placeholder, and the unconverted one
        // for the origin of its page.
        const RECT window = PaintedRect(PageToWindow(context, element));
        switch (kind) {
        case kKindTextRun: result = paintTextRun(context, child, window); break;
        case kKindRule: paintRule(context, child, window); break;
        case kKindImage: result = paintImage(context, child, window); break;
        default: result = paintSubPage(context, child, element, window, placement); break;
        }
    }
    --context.depth;
    return result;
}

// A page's colour table for the 8-bit bitmaps that follow it.
void installColorTable(const uint8_t* table) {
    // Three bytes make one entry and an incomplete last one is dropped: 20 bytes give 6 entries.
    // 768 bytes would give 256 and are cut to 255.
    const uint32_t triples = RecordDataLength(table, 4) / 3;
    setPageColorTable(RecordData(table, 4), static_cast<int>(triples < 255 ? triples : 255));
}

int32_t paintPage(PaintContext& context, uint8_t* page, POINT origin, int32_t pageIndex) {
    if (!page || RecordKind(page) != kKindPage) {
        return kRecordMalformed;
    }
    // Overwrites the URL and flag of the context without putting them back; paintSubPage saves and
    // restores them around this call. A page without a URL gets flag 0.
    context.pageUrl = RecordUrl(page);
    context.pageFlag = OwnSitePage::flagOfUrl(context.pageUrl);
    int32_t result = kRecordOk;
    const uint8_t* end = NextRecord(page);
    for (uint8_t* child = RecordData(page, kPageChildrenOffset); child < end && result == kRecordOk;
         child = NextRecord(child)) {
        switch (RecordKind(child)) {
        case kKindBlock: result = paintBlock(context, child, origin, pageIndex); break;
        case kKindForm:
            if (context.formPainter) {
                result = context.formPainter(&context, origin, pageIndex, child);
            }
            break;
        // Directly under a page this kind holds a colour table, while inside a block the same
        // number is a text run.
        case kKindTextRun: installColorTable(child); break;
        default: break;
        }
    }
    return result;
}

// Saved form values only fit a page of the content kind they were kept for.
void dropForeignFormRecords(Document* document, const uint8_t* page) {
    // When record 0 is no page the values are kept: paintPage refuses such a record right
    // afterwards, so no form is painted with them.
    if (document->savedFormRecords && RecordKind(page) == kKindPage &&
        PageContentKind(document->savedFormRecords) != PageContentKind(page)) {
        memFree(document->savedFormRecords);
        document->savedFormRecords = nullptr;
    }
}

}  // namespace

int32_t PaintDocument(Document* document, const RECT* clipRects, int32_t clipCount, POINT scroll, POINT origin,
                      DrawingSurface* surface, FormPainter formPainter) {
    uint8_t* page = DocumentPage(document);
    if (!page) {
        return kNoRecords;
    }
    PaintContext context = MakePaintContext(document, clipRects, clipCount, scroll, origin, surface, formPainter);
    // Both resets come before the walk: forms are reached during it, and a colour table left from
    // an earlier paint would otherwise apply to the images of a page that brings none.
    dropForeignFormRecords(document, page);
    clearPageColorTable();
    return paintPage(context, page, POINT{0, 0}, 0);
}

}  // namespace qvr
