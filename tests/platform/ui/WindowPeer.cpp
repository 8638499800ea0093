// Runs as another process of the device: finds the top-level window titled
// argv[1], brings it to the front and posts WM_QUIT to it. Exits 0 when all
// of that worked, 1 when the window was not found, 2 when a step failed, 3
// when a message carrying a pointer was let through.

#include <string>

#include "platform/text/WideText.h"
#include "platform/ui/Window.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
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
