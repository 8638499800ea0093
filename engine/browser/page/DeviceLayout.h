#pragma once
// The device layout of the service's own mobile-site pages. The proxy lays
// every page out for a generic screen; pages of the service's own site are
// laid out again when they complete: their text is re-measured with the
// device's fonts, reflowed line by line and centred to the widget window's
// client width, and their forms are stretched to that width. The page
// record is changed in place (rectangles, font indices, page size).

#include <cstdint>

namespace qvr {

// What a layout is fitted to.
struct LayoutMetrics {
    int32_t clientWidth = 0;      // the widget window's client width
    int32_t scrollBarHeight = 0;  // the height of the horizontal scroll bar
};

inline constexpr int kLayoutOk = 0;
inline constexpr int kLayoutNoMemory = 1;

// The layout itself, for a page (kind 3; kRecordNotPage otherwise). Blocks
// that are children of the page are reflowed, forms that are children of the
// page stretched; the page size grows to what the blocks now take.
// kLayoutNoMemory when the lists could not be made; what was written stays.
int LayoutPageToWidth(uint8_t* page, const LayoutMetrics& metrics);

}  // namespace qvr
