#pragma once
// What lies under the stylus, as a hit test of the shown document reports it:
// the link that applies, the two alternative image references and the point
// inside the bitmap of an image that was hit. Texts point into the document's
// records and live as long as the document.

#include <cstdint>

namespace qvr {

struct HitInformation {
    const char* linkUrl = nullptr;          // the link's URL text, or none
    const char* linkText = nullptr;         // the link's second text, or none
    const char* screenImageUrl = nullptr;   // the screen-size image URL, or none
    const char* fullImageUrl = nullptr;     // the full-size image URL, or none
    int32_t bitmapX = -1;                   // -1, -1 when no image was hit
    int32_t bitmapY = -1;
};

}  // namespace qvr
