/*
 * Makes an image button report a press to its parent as soon as the stylus goes down, without
 * waiting for its release.
 */
#include "engine/browser/forms/ImageButton.h"

#include "platform/ui/Window.h"

namespace qvr {

LRESULT imageButtonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) {
        const int id = plat::ui::getDlgCtrlID(window);
        // Ids from FormState reach at most (31 << 11) + 2047 = 65535, so the cast to 16 bits keeps
        // them whole.
        plat::ui::sendMessage(plat::ui::getParent(window), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0),
                              reinterpret_cast<LPARAM>(window));
        return 0;
    }
    return plat::ui::defWindowProc(window, message, wParam, lParam);
}

bool registerImageButtonClass(HINSTANCE instance) {
    plat::ui::WNDCLASS windowClass;
    windowClass.lpfnWndProc = imageButtonWindowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = 0;
    windowClass.lpszClassName = kImageButtonClass;
    return plat::ui::registerClass(windowClass) != 0;
}

}  // namespace qvr
