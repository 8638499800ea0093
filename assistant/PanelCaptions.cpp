/*
 * Draws one-line captions under buttons in a font that is made on first use and shared by all
 * later calls.
 */
#include "assistant/PanelCaptions.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"

namespace {

constexpr LONG kCaptionFontHeight = 13;
constexpr LONG kCaptionGap = 2;

std::shared_ptr<const plat::gdi::Font> captionFont() {
    static std::shared_ptr<const plat::gdi::Font> font = [] {
        plat::gdi::LogFont description;
        description.height = kCaptionFontHeight;
        description.faceName = u"Century Gothic";
        return plat::gdi::Font::create(description);
    }();
    return font;
}

}  // namespace

void MakeCaptionFont() { captionFont(); }

void DrawPanelCaption(HDC dc, const RECT& button, std::u16string_view text, int offset) {
    if (!dc)
        return;
    dc->save();
    dc->selectFont(captionFont());
    dc->setTextColor(plat::gdi::kBlack);
    dc->setBkColor(plat::gdi::kWhite);
    dc->setBkMode(plat::gdi::OPAQUE);
    SIZE extent = dc->textExtent(text);
    LONG centre = (button.left + button.right) / 2;
    // The clamp comes before the offset: for a button from 0 to 32 and a text 50 wide, 16 - 25 =
    // -9 becomes 0, and offset 1 draws at x = 1.
    LONG x = std::max<LONG>(0, centre - extent.cx / 2) + offset;
    dc->textOut(x, button.bottom + kCaptionGap, text);
    dc->restore();
}
