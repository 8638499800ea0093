// Runs as another process of the device.
//
//   window_peer TITLE    finds the top-level window titled TITLE, brings it
//                        to the front and posts WM_QUIT to it. Exits 0 when
//                        all of that worked, 1 when the window was not found,
//                        2 when a step failed, 3 when a message carrying a
//                        pointer was let through.
//   window_peer --host   shows the window "Peer Host" (class "PeerHost") at
//                        (10, 30) sized 200 x 150 with the children: static
//                        10 "Name:", edit 11, check box 12 "Save", edit 13
//                        (disabled), and pumps until WM_QUIT. It answers
//                        the commands of WindowPeerCommands.h.

#include <chrono>
#include <string>
#include <thread>

#include "platform/text/WideText.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/WindowPeerCommands.h"

namespace {

namespace peer = plat::ui::peer;

LRESULT command(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case peer::kAdd: return static_cast<LRESULT>(HIWORD(wParam)) + lParam;
    case peer::kCallBack:
        return plat::ui::sendMessage(reinterpret_cast<HWND>(lParam), WM_COMMAND, peer::kAnswer, 0) + 1;
    case peer::kStall: std::this_thread::sleep_for(std::chrono::seconds(6)); return 1;
    default: return 0;
    }
}

LRESULT hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: return command(wParam, lParam);
    case WM_DESTROY: plat::ui::postQuitMessage(0); return 0;
    default: return plat::ui::defWindowProc(window, message, wParam, lParam);
    }
}

HWND control(HWND parent, const char16_t* className, const char16_t* text, int id, int top, DWORD style = 0) {
    return plat::ui::createWindow(0, className, text, WS_CHILD | WS_VISIBLE | style, 5, top, 150, 20, parent,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

int host() {
    plat::ui::WNDCLASS windowClass;
    windowClass.lpfnWndProc = hostProc;
    windowClass.lpszClassName = u"PeerHost";
    plat::ui::registerClass(windowClass);
    HWND window = plat::ui::createWindow(0, u"PeerHost", u"Peer Host", WS_VISIBLE, 10, 30, 200, 150, nullptr, nullptr,
                                         nullptr, nullptr);
    if (!window) {
        return 2;
    }
    control(window, WC_STATIC, u"Name:", 10, 5);
    control(window, WC_EDIT, u"", 11, 30);
    control(window, WC_BUTTON, u"Save", 12, 55, BS_AUTOCHECKBOX);
    HWND locked = control(window, WC_EDIT, u"", 13, 80);
    plat::ui::enableWindow(locked, FALSE);
    return plat::ui::runMessageLoop();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    if (std::string(argv[1]) == "--host") {
        return host();
    }
    std::u16string title = plat::utf8ToWide(argv[1]);
    HWND window = plat::ui::findWindow(nullptr, title.c_str());
    if (!window) {
        return 1;
    }
    if (!plat::ui::isForeignWindow(window) || !plat::ui::setForegroundWindow(window)) {
        return 2;
    }
    if (plat::ui::getForegroundWindow() != window) {
        return 2;
    }
    // A text pointer means nothing in the other process: such a message never travels.
    if (plat::ui::postMessage(window, WM_SETTEXT, 0, 0x1234)) {
        return 3;
    }
    return plat::ui::postMessage(window, WM_QUIT, 7, 0) ? 0 : 2;
}
