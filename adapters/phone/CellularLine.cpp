/*
 * Finds the cellular line by its name, opens it, and lets a caller wait for the answer to an
 * asynchronous telephony request. LineCallback and PumpUntilReply meet in two shared atomics, a
 * pending flag and a result. The calls go in the order expectReply, the request, then
 * PumpUntilReply, or cancelReply when the request was refused. As there is one flag, one request
 * can be awaited at a time.
 */
#include "adapters/phone/CellularLine.h"

#include <atomic>

#include "core/services/Log.h"
#include "platform/clock/DeviceClock.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowMessages.h"

namespace zol {

namespace {

constexpr DWORD kMonitorPrivilege = 2;
constexpr DWORD kDataModemMediaMode = 0x10;
// Device time between looks for messages and the reply.
constexpr uint32_t kPumpSliceMs = 50;

// Shared with LineCallback, which may run on another thread: the result is
// stored before the flag is cleared.
std::atomic<bool> g_replyPending{false};
std::atomic<LONG> g_replyResult{0};

}  // namespace

LONG FindLineByName(TapiHelp::HLINEAPP app, DWORD numDevices, const char16_t* name) {
    if (!name || name[0] == u'\0')
        return -1;
    std::u16string_view wanted(name);
    for (DWORD device = 0; device < numDevices; ++device) {
        TapiHelp::QVRVarData<TapiHelp::LINEDEVCAPS> caps;
        if (TapiHelp::TapiLineGetDevCaps(app, device, caps) != 0)
            return -1;
        std::u16string lineName = TapiHelp::varText(caps.get(), caps->dwLineNameOffset, caps->dwLineNameSize);
        GetLog()->LogPrintf(u"DeviceName: %s", lineName.c_str());
        if (lineName == wanted)
            return static_cast<LONG>(device);
    }
    return -1;
}

LONG openCellular(TapiHelp::TapiLine& line, TapiHelp::HLINEAPP app, DWORD numDevices) {
    LONG device = FindLineByName(app, numDevices, kCellularLineName);
    if (device < 0) {
        GetLog()->LogPrintf(u"cannot find cellular line");
        return E_FAIL;
    }
    LONG rc = line.open(app, static_cast<DWORD>(device), kMonitorPrivilege, kDataModemMediaMode, nullptr);
    if (rc != 0)
        GetLog()->LogPrintf(u"line open failed:%08lx", rc);
    return rc;
}

void LineCallback(DWORD, DWORD message, DWORD instance, DWORD param1, DWORD param2, DWORD param3) {
    GetLog()->LogPrintf(u"on callback: msg: %08lx cb: %08lx param1:%08x param2:%08lx param3: %08lx", message, instance,
                        param1, param2, param3);
    if (message == plat::tapi::LINE_REPLY) {
        GetLog()->LogPrintf(u"got reply");
        // In a LINE_REPLY, param2 carries the outcome: zero for success, a negative number for an
        // error.
        g_replyResult.store(static_cast<LONG>(param2));
        g_replyPending.store(false);
    }
}

void expectReply() {
    // The old result is cleared before the flag goes up, so a reply that comes right afterwards is
    // not overwritten by this reset.
    g_replyResult.store(0);
    g_replyPending.store(true);
}

void cancelReply() { g_replyPending.store(false); }

LONG PumpUntilReply() {
    uint64_t deadline = plat::DeviceClock::nowMs() + kReplyTimeoutMs;
    // A WM_QUIT is kept for the caller's own loop: pumping stops and it is
    // posted again once the wait is over.
    bool quit = false;
    int quitCode = 0;
    LONG result = kReplyTimedOut;
    for (;;) {
        MSG msg;
        // The flag is tested before each message, so a reply that arrives during a dispatch ends
        // the pumping at once. After a WM_QUIT no further messages are taken, and the outer loop
        // just sleeps and polls until the reply or the deadline.
        while (!quit && g_replyPending.load() && plat::ui::peekMessage(&msg, nullptr, 0, 0, plat::ui::PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                quitCode = static_cast<int>(msg.wParam);
                break;
            }
            plat::ui::translateMessage(&msg);
            plat::ui::dispatchMessage(&msg);
        }
        if (!g_replyPending.load()) {
            result = g_replyResult.load();
            break;
        }
        // The clock is read after the flag, so a reply that came during the last sleep still
        // counts.
        if (plat::DeviceClock::nowMs() >= deadline) {
            g_replyPending.store(false);
            break;
        }
        plat::DeviceClock::sleepMs(kPumpSliceMs);
    }
    if (quit)
        plat::ui::postQuitMessage(quitCode);
    return result;
}

}  // namespace zol
