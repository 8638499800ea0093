#include "core/services/controls/CQVRComboList.h"

#include "core/services/controls/CQVRCombo.h"
#include "core/services/controls/ControlWindows.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

namespace {

LRESULT callListBox(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return callStandardClass(u"LISTBOX", window, message, wParam, lParam);
}

}  // namespace

CQVRComboList::~CQVRComboList() { destroyWindow(); }

bool CQVRComboList::create(HWND ownerWindow, HINSTANCE instance) {
    // The list is a top-level window owned by the combo's parent; its id is set
    // as a window long, the menu parameter of a top-level window being a menu.
    window_ = createWindow(0, u"LISTBOX", u"", kStyle, 0, 0, 0, 0, ownerWindow, nullptr, instance, nullptr);
    if (!window_)
        return false;
    setWindowLong(window_, GWL_ID, kId);
    setWindowLong(window_, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
    setWindowLong(window_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&CQVRComboList::windowProc));
    return true;
}

void CQVRComboList::destroyWindow() {
    HWND window = window_;
    window_ = nullptr;
    if (window && isWindow(window)) {
        setWindowLong(window, GWL_USERDATA, 0);
        plat::ui::destroyWindow(window);
    }
}

LRESULT CQVRComboList::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CQVRComboList*>(getWindowLong(window, GWL_USERDATA));
    if (!self)
        return callListBox(window, message, wParam, lParam);
    if (message == WM_DESTROY)
        self->window_ = nullptr;
    if (message != WM_LBUTTONDOWN)
        return callListBox(window, message, wParam, lParam);
    RECT client{};
    getClientRect(window, &client);
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    const bool onScrollBar = x >= client.right && x < client.right + plat::gdi::systemMetric(plat::gdi::SM_CXVSCROLL) &&
                             y >= client.top && y < client.bottom;
    const LRESULT result = callListBox(window, message, wParam, lParam);
    if (!onScrollBar)
        self->owner_->closeList();
    return result;
}
