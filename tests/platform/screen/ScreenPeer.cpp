// A program of the device for the screen's tests, as its own process: the
// window "Notes" over the work area with a menu bar ("New" 301, "Tools" with
// "Options" 302) and
//
//   "Details" (101)   opens the view "Details" (a window of its own with a
//                     menu bar "Back" and an OK button, both closing it)
//   "Ask" (102)       asks "Save the changes?" (Yes / No) in a message box
//   edit (103)        takes typed text
//   "Browser" (104)   starts the web browser stand-in
//   "Keys" (105)      raises the input panel and puts the focus in the edit
//   the area below    a tap-and-hold there opens a popup menu "Copy" (201),
//                     "Paste" (202); a drag there is noted as "drag X,Y"
//                     where the stylus is lifted (client coordinates)
//   a notification icon "Connection" (id 7), whose tap is noted as "icon 7"
//
// What happens is appended to <root>/system/screen_peer.log, a line each:
// "answer N", "command N", "started browser", "details", "icon N".

#include <fstream>
#include <string>

#include "platform/fs/DeviceRoot.h"
#include "platform/gdi/SystemColors.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/shell/NotificationArea.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/ScreenInput.h"
#include "platform/ui/Shell.h"
#include "platform/ui/ToolBarControl.h"
#include "platform/ui/Window.h"

namespace {

using namespace plat::ui;

constexpr int kDetails = 101;
constexpr int kAsk = 102;
constexpr int kEdit = 103;
constexpr int kBrowser = 104;
constexpr int kKeys = 105;
constexpr UINT kCopy = 201;
constexpr UINT kPaste = 202;
constexpr UINT kNew = 301;
constexpr UINT kTools = 302;
constexpr UINT kBack = 401;
constexpr UINT kIconId = 7;
constexpr UINT kIconMessage = WM_APP + 7;

bool g_moved = false;  // the stylus moved since it went down in the window

void note(const std::string& line) {
    std::ofstream out(plat::DeviceRoot::systemDir() / "screen_peer.log", std::ios::app);
    out << line << "\n";
}

HWND control(HWND parent, const char16_t* className, const char16_t* text, int id, RECT r, DWORD style = 0) {
    return createWindow(0, className, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                        r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

HWND makeFrame(const char16_t* className, const char16_t* title, HMENU menu) {
    RECT area = workArea();
    HWND window = createWindow(0, className, title, WS_VISIBLE, area.left, area.top, area.right - area.left,
                               area.bottom - area.top, nullptr, nullptr, nullptr, nullptr);
    if (window) {
        createMenuBar(window, menu);
    }
    return window;
}

LRESULT detailsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && (LOWORD(wParam) == kBack || LOWORD(wParam) == IDOK)) {
        destroyWindow(window);
        return 0;
    }
    return defWindowProc(window, message, wParam, lParam);
}

void openDetails() {
    HMENU menu = createMenu();
    appendMenu(menu, MF_STRING, kBack, u"Back");
    HWND details = makeFrame(u"ScreenPeerDetails", u"Details", menu);
    control(details, WC_STATIC, u"Details of the note", -1, RECT{10, 10, 230, 40});
    // Its OK button is in the navigation bar.
    setWindowLong(details, GWL_EXSTYLE, getWindowLong(details, GWL_EXSTYLE) | WS_EX_CAPTIONOKBTN);
    note("details");
}

LRESULT notesProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kDetails: openDetails(); return 0;
        case kAsk:
            note("answer " + std::to_string(messageBox(window, u"Save the changes?", u"Notes", MB_YESNO)));
            return 0;
        case kKeys:
            sipShowIM(SIPF_ON);
            setFocus(getDlgItem(window, kEdit));
            return 0;
        case kBrowser:
            if (plat::ProcessLauncher::start(u"\\Windows\\iexplore.exe", {})) {
                note("started browser");
            }
            return 0;
        default: note("command " + std::to_string(LOWORD(wParam))); return 0;
        }
    case WM_LBUTTONDOWN: {
        POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        clientToScreen(window, &screen);
        if (recognizeGesture(window, screen, SHRG_RETURNCMD) == GN_CONTEXTMENU) {
            HMENU popup = createPopupMenu();
            appendMenu(popup, MF_STRING, kCopy, u"Copy");
            appendMenu(popup, MF_STRING, kPaste, u"Paste");
            trackPopupMenu(popup, TPM_LEFTALIGN, screen.x, screen.y, 0, window, nullptr);
            destroyMenu(popup);
            return 0;
        }
        setCapture(window);
        return 0;
    }
    case WM_LBUTTONUP:
        if (getCapture() == window) {
            releaseCapture();
            if (g_moved) {
                note("drag " + std::to_string(GET_X_LPARAM(lParam)) + "," + std::to_string(GET_Y_LPARAM(lParam)));
            }
            g_moved = false;
        }
        return 0;
    case WM_MOUSEMOVE: g_moved = g_moved || getCapture() == window; return 0;
    case kIconMessage: note("icon " + std::to_string(wParam)); return 0;
    case WM_DESTROY: postQuitMessage(0); return 0;
    default: return defWindowProc(window, message, wParam, lParam);
    }
}

}  // namespace

int main() {
    WNDCLASS notes;
    notes.lpfnWndProc = notesProc;
    notes.hbrBackground = plat::gdi::COLOR_WINDOW + 1;
    notes.lpszClassName = u"ScreenPeer";
    registerClass(notes);
    WNDCLASS details = notes;
    details.lpfnWndProc = detailsProc;
    details.lpszClassName = u"ScreenPeerDetails";
    registerClass(details);

    HMENU menu = createMenu();
    appendMenu(menu, MF_STRING, kNew, u"New");
    HMENU tools = createPopupMenu();
    appendMenu(tools, MF_STRING, kTools, u"Options");
    appendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(tools), u"Tools");
    HWND window = makeFrame(u"ScreenPeer", u"Notes", menu);
    if (!window) {
        return 1;
    }
    control(window, WC_BUTTON, u"Details", kDetails, RECT{10, 10, 110, 34});
    control(window, WC_BUTTON, u"Ask", kAsk, RECT{130, 10, 230, 34});
    control(window, WC_EDIT, u"", kEdit, RECT{10, 44, 230, 68}, WS_BORDER | WS_TABSTOP);
    control(window, WC_BUTTON, u"Browser", kBrowser, RECT{10, 78, 110, 102});
    control(window, WC_BUTTON, u"Keys", kKeys, RECT{130, 78, 230, 102});
    control(window, WC_STATIC, u"Hold the stylus below for a menu.", -1, RECT{10, 120, 230, 140});
    plat::shell::NotifyIconData icon;
    icon.window = window;
    icon.id = kIconId;
    icon.flags = plat::shell::NIF_MESSAGE | plat::shell::NIF_TIP;
    icon.callbackMessage = kIconMessage;
    icon.tip = u"Connection";
    plat::shell::NotificationArea::notifyIcon(plat::shell::NIM_ADD, icon);
    return runMessageLoop();
}
