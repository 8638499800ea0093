// A window's frames as the screen takes them from the file its process
// writes: this process plays the screen (the screen's process-id file names
// it and its window directory takes the notices) and reads each frame with
// the screen's own reader.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"
#include "platform/process/Process.h"
#include "platform/screen/FrameFile.h"
#include "platform/ui/Painting.h"
#include "platform/ui/ScreenLink.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowDirectory.h"
#include "tests/support/DeviceFixture.h"

namespace plat::ui {
namespace {

class FrameHandOverTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        static const bool registered = [] {
            WNDCLASS windowClass;
            windowClass.lpfnWndProc = defWindowProc;
            windowClass.lpszClassName = u"HandedOverFrame";
            return registerClass(windowClass) != 0;
        }();
        ASSERT_TRUE(registered);
        WindowDirectory::publish();
        WindowDirectory::setScreenNoticeHandler([this](uint32_t, bool) { ++notices; });
        std::filesystem::create_directories(ScreenLink::folder());
        std::ofstream(ScreenLink::pidFile()) << processId() << "\n";
    }
    void TearDown() override {
        destroyAllWindowsOfThread();
        ScreenLink::publish();
        WindowDirectory::setScreenNoticeHandler(nullptr);
    }

    std::atomic<int> notices{0};
};

// Whole frames, and a frame again after each change of size: also where the
// frame taken before the change had the number the first frame written
// after it would have if the count began anew with the new size.
TEST_F(FrameHandOverTest, EveryFrameIsTakenWholeAlsoAfterTheWindowChangesSize) {
    constexpr COLORREF kMark = RGB(0x20, 0x40, 0x80);
    constexpr screen::FrameLimits kLimits{240, 320, 240 * 320};
    HWND window =
        createWindow(0, u"HandedOverFrame", u"Frames", WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    std::vector<char> buffer;
    uint32_t lastSequence = 0;
    for (const SIZE size : {SIZE{40, 30}, SIZE{60, 50}, SIZE{60, 50}, SIZE{20, 10}}) {
        setWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE);
        HDC dc = getDC(window);
        ASSERT_TRUE(dc);
        dc->fillRect(RECT{size.cx - 1, size.cy - 1, size.cx, size.cy}, kMark);
        releaseDC(window, dc);
        const int before = notices;
        ScreenLink::publish();
        EXPECT_EQ(notices, before + 1) << "no notice of the new frame";
        const screen::FrameCopy copy =
            screen::copyFrameFile(ScreenLink::frameFile(window), lastSequence, kLimits, nullptr, buffer);
        ASSERT_EQ(copy.result, screen::FrameCopy::Result::Taken) << "at " << size.cx << "x" << size.cy;
        EXPECT_EQ(copy.image->width(), size.cx);
        EXPECT_EQ(copy.image->height(), size.cy);
        EXPECT_EQ(copy.image->pixel(size.cx - 1, size.cy - 1), kMark);
        lastSequence = copy.sequence;
    }
    const std::filesystem::path frame = ScreenLink::frameFile(window);
    destroyWindow(window);
    ScreenLink::publish();
    EXPECT_FALSE(std::filesystem::exists(frame)) << "the frame outlived its window";
}

}  // namespace
}  // namespace plat::ui
