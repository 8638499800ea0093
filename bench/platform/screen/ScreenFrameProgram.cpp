// The program side of screen_frame_bench, as its own process of the device:
// one window over the whole screen that, each time it is sent
// kNextFrameMessage, paints the next frame, hands it to the device screen
// (the frame file and the notice) and then answers. It ends when its window
// is closed or it is posted WM_QUIT.

#include "bench/platform/screen/BenchFrame.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Painting.h"
#include "platform/ui/ScreenLink.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"

namespace {

using namespace plat::ui;
using velmora::bench::kNextFrameMessage;

COLORREF g_shade = 0;

LRESULT frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        if (HDC dc = beginPaint(window, &paint)) {
            velmora::bench::paintNextFrame(*dc, g_shade);
        }
        endPaint(window, &paint);
        return 0;
    }
    case kNextFrameMessage:
        invalidateRect(window, nullptr, FALSE);
        updateWindow(window);
        // Handed over before the answer, so that the screen has the notice
        // when the benchmark asks it to update.
        ScreenLink::publish();
        return 1;
    case WM_DESTROY: postQuitMessage(0); return 0;
    default: return defWindowProc(window, message, wParam, lParam);
    }
}

}  // namespace

int main() {
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = frameProc;
    windowClass.lpszClassName = velmora::bench::kFrameWindowClass;
    registerClass(windowClass);
    HWND window =
        createWindow(0, velmora::bench::kFrameWindowClass, u"Frame", WS_VISIBLE, 0, 0, velmora::bench::kFrameWidth,
                     velmora::bench::kFrameHeight, nullptr, nullptr, nullptr, nullptr);
    if (!window) {
        return 1;
    }
    return runMessageLoop();
}
