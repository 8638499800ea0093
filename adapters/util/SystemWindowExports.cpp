#include "adapters/util/SystemWindowExports.h"

#include "adapters/util/SystemCaptions.h"
#include "adapters/util/SystemWindowSearch.h"
#include "adapters/util/UtilResources.h"
#include "platform/clock/DeviceClock.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Window.h"

using namespace plat::ui;
using namespace qvrutil;

namespace {

constexpr UINT kSetCurrentTabFocus = 0x1330;
constexpr int kDeleteCommand = 7090;
constexpr WPARAM kConfirmCommand = 0x10000008;  // control 8, notification 0x1000

std::u16string caption(UINT id) {
    char16_t buffer[260] = {};
    LoadSystemCaption(id, buffer, 260);
    return buffer;
}

}  // namespace

int PPC2002DeleteConn(HWND, int) {
    const std::u16string connect = caption(kCaptionConnect);
    HWND tabStrip = nullptr;
    if (!FindDialogPageRetry(connect, caption(kCaptionModem), &tabStrip))
        return -1;
    sendMessage(tabStrip, kSetCurrentTabFocus, 0, 0);

    HWND general = FindDialogPageRetry(connect, caption(kCaptionGeneral), &tabStrip);
    if (!general)
        return -1;
    postMessage(general, WM_COMMAND, kDeleteCommand,
                static_cast<LPARAM>(reinterpret_cast<intptr_t>(getDlgItem(general, kDeleteCommand))));

    const std::u16string manager = caption(kCaptionConnectionManager);
    const std::u16string question = caption(kCaptionDeleteQuestion);
    HWND confirmation = nullptr;
    for (int attempt = 0; attempt < 3 && !confirmation; ++attempt) {
        if (attempt > 0)
            plat::DeviceClock::sleepMs(1000);
        confirmation = FindDialogWithText(manager, question.c_str());
    }
    if (!confirmation)
        return -1;
    sendMessage(confirmation, WM_COMMAND, kConfirmCommand, 0);
    return 0;
}
