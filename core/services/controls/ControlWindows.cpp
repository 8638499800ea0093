/*
 * Supplies a creation error that is not zero and passes messages to a standard class's procedure,
 * looked up by name at each call.
 */
#include "core/services/controls/ControlWindows.h"

#include "platform/Error.h"
#include "platform/ui/Window.h"

HRESULT windowCreationError() {
    const DWORD error = plat::lastError();
    // Without a recorded error the result would be 0, which callers would read as S_OK.
    return error ? static_cast<HRESULT>(error) : static_cast<HRESULT>(plat::kErrInvalidParameter);
}

LRESULT callStandardClass(const char16_t* className, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    plat::ui::WNDCLASS standard;
    if (plat::ui::getClassInfo(className, &standard) && standard.lpfnWndProc)
        return plat::ui::callWindowProc(standard.lpfnWndProc, window, message, wParam, lParam);
    return plat::ui::defWindowProc(window, message, wParam, lParam);
}
