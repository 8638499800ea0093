/*
 * Makes a standard button window with the control font and destroys it on request or with the
 * object.
 */
#include "core/services/controls/CQVRPushButton.h"

#include "core/services/controls/ControlFont.h"
#include "core/services/controls/ControlWindows.h"
#include "platform/Error.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

CQVRPushButton::~CQVRPushButton() { destroyWindow(); }

void CQVRPushButton::destroyWindow() {
    // The window may already have gone with its parent, hence the isWindow() check.
    if (window_ && isWindow(window_))
        plat::ui::destroyWindow(window_);
    window_ = nullptr;
}

HRESULT CQVRPushButton::create(const RECT& rect, HWND parent, UINT id, const char16_t* caption) {
    parent_ = parent;
    font_ = createControlFont(8);  // a font that cannot be made is done without
    // Cleared so that windowCreationError() does not report an error left by an earlier call.
    plat::setLastError(0);
    window_ =
        createWindow(0, u"BUTTON", caption ? caption : u"", kStyle, rect.left, rect.top, rect.width(), rect.height(),
                     parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    if (!window_) {
        return windowCreationError();
    }
    // The message carries a plain pointer; font_ keeps the font alive as long as this object.
    if (font_)
        sendMessage(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
    return S_OK;
}
