/*
 * Draws on a small white surface through a DeviceContext and reads single pixels back to pin down
 * which edges are painted. The fixture's context shares its surface with the test, so a drawing
 * call shows at once in surface->pixel. Further contexts, one limited to an area of the same
 * surface and one holding a source bitmap, cover origins, clipping and copying. Two tests look
 * past the pixels, at the recorded call lines and at a PNG file on disk.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <random>
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"

using namespace plat::gdi;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class DrawingTest : public ::testing::Test {
protected:
    // Must be declared before dc, since members are initialised in order of declaration and dc is
    // built from this pointer.
    std::shared_ptr<Surface> surface = Surface::create(40, 30);
    DeviceContext dc{surface};
};

TEST_F(DrawingTest, FillRectLeavesOutRightAndBottomEdges) {
    dc.fillRect(RECT{2, 3, 6, 8}, kRed);
    EXPECT_EQ(surface->pixel(2, 3), kRed);
    // The last painted pixel is (right - 1, bottom - 1), here (5, 7); the next column and the next
    // row stay white.
    EXPECT_EQ(surface->pixel(5, 7), kRed);
    EXPECT_EQ(surface->pixel(6, 7), kWhite);
    EXPECT_EQ(surface->pixel(5, 8), kWhite);
    EXPECT_EQ(surface->pixel(1, 3), kWhite);
}

TEST_F(DrawingTest, RectangleUsesCurrentPenAndBrush) {
    dc.selectPen(createPen(PS_SOLID, 1, kBlue));
    dc.selectBrush(createSolidBrush(kRed));
    dc.rectangle(10, 10, 20, 15);
    EXPECT_EQ(surface->pixel(10, 10), kBlue);  // top-left corner
    EXPECT_EQ(surface->pixel(19, 14), kBlue);  // bottom-right corner is right - 1, bottom - 1
    EXPECT_EQ(surface->pixel(20, 14), kWhite);
    EXPECT_EQ(surface->pixel(19, 15), kWhite);
    EXPECT_EQ(surface->pixel(11, 11), kRed);  // inside
    EXPECT_EQ(surface->pixel(18, 13), kRed);

    // A hollow brush leaves the inside alone, so (2, 22) stays white while the pen still draws the
    // left edge.
    dc.selectBrush(hollowBrush());
    dc.rectangle(0, 20, 5, 25);
    EXPECT_EQ(surface->pixel(2, 22), kWhite);
    EXPECT_EQ(surface->pixel(0, 22), kBlue);
}

TEST_F(DrawingTest, LineToLeavesOutTheEndPoint) {
    dc.moveTo(1, 1);
    dc.lineTo(6, 1);
    EXPECT_EQ(surface->pixel(1, 1), kBlack);
    EXPECT_EQ(surface->pixel(5, 1), kBlack);
    EXPECT_EQ(surface->pixel(6, 1), kWhite);
    EXPECT_EQ(dc.currentPosition(), (POINT{6, 1}));
    // Starts from the position the first call left, so (6, 1), left out as an end point before, is
    // now painted as a start point.
    dc.lineTo(6, 5);
    EXPECT_EQ(surface->pixel(6, 1), kBlack);
    EXPECT_EQ(surface->pixel(6, 4), kBlack);
    EXPECT_EQ(surface->pixel(6, 5), kWhite);
    dc.lineTo(2, 9);  // diagonal
    EXPECT_EQ(surface->pixel(4, 7), kBlack);
    EXPECT_EQ(surface->pixel(2, 9), kWhite);
}

TEST_F(DrawingTest, PolygonFillsInsideAndOutlinesEveryEdge) {
    dc.selectBrush(createSolidBrush(kRed));
    // Vertices lie on the outline itself. Column 9 and row 9 are painted here, whereas a rectangle
    // to 9, 9 would stop at 8.
    const POINT box[] = {{0, 0}, {9, 0}, {9, 9}, {0, 9}};
    dc.polygon(box, 4);
    for (POINT p : {POINT{0, 0}, POINT{9, 0}, POINT{9, 9}, POINT{0, 9}, POINT{5, 9}, POINT{9, 5}})
        EXPECT_EQ(surface->pixel(p.x, p.y), kBlack) << p.x << "," << p.y;
    EXPECT_EQ(surface->pixel(5, 5), kRed);
    EXPECT_EQ(surface->pixel(10, 5), kWhite);
}

TEST_F(DrawingTest, AreaMovesTheOriginAndClips) {
    DeviceContext child(surface, RECT{10, 10, 20, 20});
    // Coordinates count from the area's corner, so the rectangle begins at (5, 5) on the surface.
    // Only the part inside 10 to 19 may be painted.
    child.fillRect(RECT{-5, -5, 100, 100}, kRed);
    EXPECT_EQ(surface->pixel(10, 10), kRed);
    EXPECT_EQ(surface->pixel(19, 19), kRed);
    EXPECT_EQ(surface->pixel(9, 10), kWhite);
    EXPECT_EQ(surface->pixel(20, 19), kWhite);
    EXPECT_EQ(child.getPixel(0, 0), kRed);

    // The clip is given in the child's coordinates too: it covers 10 to 12 on the surface, so (12,
    // 12) turns blue and (13, 13) stays red.
    child.intersectClipRect(RECT{0, 0, 3, 3});
    child.fillRect(RECT{0, 0, 10, 10}, kBlue);
    EXPECT_EQ(surface->pixel(12, 12), kBlue);
    EXPECT_EQ(surface->pixel(13, 13), kRed);
    EXPECT_EQ(child.clipBox(), (RECT{0, 0, 3, 3}));
}

TEST_F(DrawingTest, XorFramesDrawnTwiceLeaveNothing) {
    dc.fillRect(RECT{0, 0, 40, 30}, RGB(10, 200, 30));
    dc.fillRect(RECT{5, 5, 9, 9}, kRed);
    // A separate copy taken before the frames are drawn; later drawing on the surface doesn't
    // reach it.
    const auto before = surface->copy(surface->bounds());
    dc.drawFocusRect(RECT{2, 2, 30, 20});
    EXPECT_NE(surface->pixel(2, 2), before->pixel(2, 2));
    EXPECT_EQ(surface->pixel(3, 2), before->pixel(3, 2));  // dotted
    // The same rectangle again inverts the same pixels a second time, which restores them. A moved
    // or resized frame would leave traces.
    dc.drawFocusRect(RECT{2, 2, 30, 20});

    dc.setROP2(R2_XORPEN);
    // Only blue bit 128 is flipped: over the background's blue of 30 the first pass gives 158, and
    // the second gives 30 again.
    dc.selectPen(createPen(PS_DASH, 1, RGB(0, 0, 128)));
    dc.selectBrush(hollowBrush());
    dc.rectangle(4, 4, 25, 18);
    EXPECT_NE(surface->pixel(4, 4), before->pixel(4, 4));
    dc.rectangle(4, 4, 25, 18);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(surface->pixel(x, y), before->pixel(x, y)) << x << "," << y;
}

TEST_F(DrawingTest, BitBltAndStretchBltCopyBetweenContexts) {
    auto image = Surface::create(2, 2);
    image->setPixel(0, 0, kRed);
    image->setPixel(1, 0, kBlue);
    image->setPixel(0, 1, kBlue);
    image->setPixel(1, 1, kRed);
    // A memory context has to have a bitmap selected before it can serve as the source of a copy.
    auto memory = DeviceContext::createMemory();
    memory->selectBitmap(image);

    EXPECT_TRUE(dc.bitBlt(3, 4, 2, 2, *memory, 0, 0, SRCCOPY));
    EXPECT_EQ(surface->pixel(3, 4), kRed);
    EXPECT_EQ(surface->pixel(4, 4), kBlue);
    EXPECT_EQ(surface->pixel(4, 5), kRed);

    // Going from 2x2 to 8x4 turns each source pixel into a block 4 wide and 2 high. Columns 10 to
    // 13 come from source column 0, 14 to 17 from column 1, and 18 is outside.
    EXPECT_TRUE(dc.stretchBlt(10, 10, 8, 4, *memory, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(surface->pixel(10, 10), kRed);
    EXPECT_EQ(surface->pixel(13, 11), kRed);
    EXPECT_EQ(surface->pixel(14, 11), kBlue);
    EXPECT_EQ(surface->pixel(14, 12), kRed);
    EXPECT_EQ(surface->pixel(18, 12), kWhite);

    // Clipped to the destination context's area.
    DeviceContext child(surface, RECT{30, 0, 32, 30});
    // Child column 1 is surface column 31, the last one in the area, so the bitmap's second column
    // is cut off.
    child.bitBlt(1, 0, 2, 2, *memory, 0, 0, SRCCOPY);
    EXPECT_EQ(surface->pixel(31, 0), kRed);
    EXPECT_EQ(surface->pixel(32, 0), kWhite);

    // This operation inverts the destination and uses no source colour, so white becomes black
    // even where the bitmap is red.
    dc.bitBlt(0, 0, 2, 2, *memory, 0, 0, DSTINVERT);
    EXPECT_EQ(surface->pixel(0, 0), kBlack);
}

TEST_F(DrawingTest, RecordsTheDrawingCallsBesideThePixels) {
    std::vector<std::string> calls;
    dc.setRecorder([&calls](const std::string& line) { calls.push_back(line); });
    dc.fillRect(RECT{1, 2, 3, 4}, kRed);
    dc.rectangle(0, 0, 5, 5);
    dc.setTextColor(kBlue);
    dc.textOut(2, 3, u"Hi \"you\"");
    RECT r{0, 0, 40, 20};
    dc.drawText(u"one", r, DT_SINGLELINE | DT_CENTER);
    dc.moveTo(0, 0);
    dc.lineTo(4, 4);
    // Taking the recorder away stops the recording, so the fill after it must not add a sixth
    // line.
    dc.setRecorder(nullptr);
    dc.fillRect(RECT{1, 2, 3, 4}, kRed);
    // Setting the colour and moving the position add no lines; their effect appears in the text
    // and line entries. The assertion also guards the indexing below.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0], "fillRect 1,2,3,4 #ff0000");
    EXPECT_EQ(calls[1], "rectangle 0,0,5,5");
    EXPECT_EQ(calls[2], "text 2,3 #0000ff \"Hi \\u0022you\\u0022\"");
    // The format is written as a plain number: DT_SINGLELINE is 32 and DT_CENTER is 1, together
    // 33.
    EXPECT_EQ(calls[3], "drawText 0,0,40,20 fmt=33");
    EXPECT_EQ(calls[4], "line 0,0,4,4");
}

TEST(SurfaceTest, SavesPng) {
    // The random suffix keeps runs at the same time out of each other's folder, which is removed
    // at the end.
    const auto dir = std::filesystem::temp_directory_path() / ("velmora-gdi-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    auto surface = Surface::create(8, 8, kRed);
    ASSERT_TRUE(surface);
    const auto file = dir / "shot.png";
    ASSERT_TRUE(surface->savePng(file));
    std::ifstream in(file, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    // Saving doesn't create a missing parent folder; it reports failure.
    EXPECT_FALSE(surface->savePng(dir / "missing" / "shot.png"));
    EXPECT_FALSE(Surface::create(0, 5));
    std::filesystem::remove_all(dir);
}

}  // namespace
