/*
 * Supplies the program's pictures as coloured tiles with a short sign, drawn in code.
 * AddPanelPictures registers one drawing function per picture id, and drawPicture runs when a
 * picture is asked for, making a new surface each time it is called. The sign fonts are shared by
 * all pictures; MakePictureFonts can create them ahead of the first drawing.
 */
#include "assistant/PanelPictures.h"

#include <memory>

#include "assistant/ChooserLanguageCopies.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"

namespace {

using plat::gdi::DeviceContext;
using plat::gdi::Surface;

// The sign points to a string literal, so copies of a Picture stay valid for the whole run; an
// empty sign gives a plain tile.
struct Picture {
    UINT id;
    int width;
    int height;
    COLORREF color;
    const char16_t* sign;
};

// Button tiles are 33 x 32 pixels (22 x 20 dialog units).
constexpr int kTile = 32;

// Signs are written in two sizes.
constexpr LONG kSignHeight = 13;
constexpr LONG kLargeSignHeight = 16;

std::shared_ptr<const plat::gdi::Font> makePictureFont(LONG height) {
    plat::gdi::LogFont description;
    description.height = height;
    description.weight = 700;
    description.faceName = u"Arial";
    return plat::gdi::Font::create(description);
}

// One font per size for every picture, so that the glyphs of a sign are
// rendered once.
std::shared_ptr<const plat::gdi::Font> PictureFont(bool large) {
    // Both sizes are created on the first call, whichever one is asked for.
    static const std::shared_ptr<const plat::gdi::Font> small = makePictureFont(kSignHeight);
    static const std::shared_ptr<const plat::gdi::Font> big = makePictureFont(kLargeSignHeight);
    return large ? big : small;
}

// Takes each channel to three fifths, rounded down: RGB(30, 90, 170) becomes RGB(18, 54, 102). It
// serves for the tile's outline and for the darker picture of a pair.
COLORREF darker(COLORREF color) {
    return RGB(BYTE(GetRValue(color) * 3 / 5), BYTE(GetGValue(color) * 3 / 5), BYTE(GetBValue(color) * 3 / 5));
}

// Returns null when the surface cannot be created.
std::shared_ptr<Surface> drawPicture(const Picture& picture) {
    auto surface = Surface::create(picture.width, picture.height, plat::gdi::kWhite);
    if (!surface)
        return nullptr;
    {
        // The inner block ends the context's life before the finished surface is returned.
        DeviceContext dc(surface);
        // Inset by one pixel on each side, so the white the surface was created with remains as a
        // margin.
        RECT tile{1, 1, picture.width - 1, picture.height - 1};
        dc.selectBrush(plat::gdi::createSolidBrush(picture.color));
        dc.selectPen(plat::gdi::createPen(plat::gdi::PS_SOLID, 1, darker(picture.color)));
        dc.rectangle(tile);
        if (picture.sign && *picture.sign) {
            // Of the heights in the table only 52 passes 40, so those tiles get the 16-pixel font
            // and the 32, 30 and 20 high ones the 13-pixel font.
            dc.selectFont(PictureFont(picture.height > 40));
            dc.setTextColor(plat::gdi::kWhite);
            dc.setBkMode(plat::gdi::TRANSPARENT);
            dc.drawText(ChooserText(picture.sign), tile,
                        plat::gdi::DT_CENTER | plat::gdi::DT_VCENTER | plat::gdi::DT_SINGLELINE);
        }
    }
    return surface;
}

}  // namespace

void MakePictureFonts() {
    PictureFont(false);
    PictureFont(true);
}

void AddPanelPictures(plat::ui::ResourceModule& module) {
    const COLORREF blue = RGB(30, 90, 170), green = RGB(30, 140, 60), grey = RGB(130, 130, 130);
    const COLORREF orange = RGB(220, 120, 20), purple = RGB(120, 60, 150), red = RGB(180, 40, 40);
    const COLORREF teal = RGB(20, 130, 140);
    // The table is local and gone when a picture is drawn, so each drawing function must hold its
    // own copy of the entry, not a reference. In a pair the darker picture may have the higher id
    // (132 and 133) or the lower one (131 and 130), so ids cannot be derived from each other.
    const Picture pictures[] = {
        // up and down pictures of the panel's buttons
        {131, 76, 52, blue, u"Velmora"},
        {130, 76, 52, darker(blue), u"Velmora"},
        {1033, 76, 52, teal, u"Velmora"},
        {1034, 76, 52, darker(teal), u"Velmora"},
        {132, kTile, kTile, purple, u"A"},
        {133, kTile, kTile, darker(purple), u"A"},
        {137, kTile, kTile, blue, u"www"},
        {138, kTile, kTile, darker(blue), u"www"},
        {140, kTile, kTile, orange, u"@"},
        {139, kTile, kTile, darker(orange), u"@"},
        {142, kTile, kTile, red, u"IR"},
        {141, kTile, kTile, darker(red), u"IR"},
        {1093, kTile, kTile, teal, u"Tel"},
        {1094, kTile, kTile, darker(teal), u"Tel"},
        {156, kTile, kTile, grey, u"off"},
        {157, kTile, kTile, darker(grey), u"off"},
        {158, kTile, kTile, green, u"on"},
        {159, kTile, kTile, darker(green), u"on"},
        {168, kTile, kTile, teal, u"e"},
        {167, kTile, kTile, darker(teal), u"e"},
        // the launcher's built-in actions and configured programs
        {201, kTile, kTile, purple, u"A"},
        {202, kTile, kTile, red, u"IR"},
        {203, kTile, kTile, grey, u"off"},
        {205, kTile, kTile, orange, u"@"},
        {206, kTile, kTile, blue, u"www"},
        {207, kTile, kTile, green, u"on"},
        {210, kTile, kTile, teal, u"e"},
        {211, kTile, kTile, RGB(90, 90, 160), u"App"},
        // the assistant view's Edit button
        {101, 12, 13, grey, u""},
        // the About and Help boxes
        {155, 200, 30, blue, u"Velmora Wireless Internet"},
        {147, 200, 30, blue, u"Velmora Help"},
        {148, 20, 20, red, u"IR"},
        {149, 20, 20, purple, u"A"},
        {150, 20, 20, orange, u"@"},
        {151, 20, 20, blue, u"w"},
        {160, 20, 20, green, u"on"},
        {152, 40, 16, grey, u""},
        {153, 40, 16, grey, u""},
        {154, 40, 16, grey, u""},
    };
    // Drawn when first shown: start-up draws only the panel's.
    for (const Picture& picture : pictures)
        module.addPicture(picture.id, [picture] { return drawPicture(picture); });
}
