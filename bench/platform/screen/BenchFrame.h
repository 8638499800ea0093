#pragma once
// The frame that both sides of screen_frame_bench show: the whole device
// screen in a colour that changes every time, with a line of text, and how
// the benchmark asks the frame program (ScreenFrameProgram.cpp) for the next one.

#include "platform/gdi/DeviceContext.h"
#include "platform/ui/WindowMessages.h"

namespace velmora::bench {

constexpr int kFrameWidth = 240;
constexpr int kFrameHeight = 320;
constexpr int kFrameScale = 2;

// The frame program's window class, and the message sent to it for the next
// frame: it paints, hands the frame to the screen and then answers 1.
constexpr char16_t kFrameWindowClass[] = u"BenchFrame";
constexpr UINT kNextFrameMessage = WM_APP + 1;

// Paints the next frame; `shade` is the colour of the last one.
inline void paintNextFrame(plat::gdi::DeviceContext& dc, COLORREF& shade) {
    shade = (shade + 0x030507) & 0xFFFFFF;
    dc.fillRect(RECT{0, 0, kFrameWidth, kFrameHeight}, shade);
    dc.textOut(10, 100, u"A full-screen change");
}

}  // namespace velmora::bench
