/*
 * Puts itself in front of a button's window procedure and draws the button from one of two
 * surfaces. subclass() makes the control owner-drawn and leaves a pointer to the object in
 * GWL_USERDATA, by which windowProc finds it. The WM_DRAWITEM that the parent reflects goes to
 * draw(); other messages go on to the procedure saved in previous_. The object's address must
 * therefore stay the same while it holds the button.
 */
#include "platform/ui/BitmapButton.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/ui/ResourceModule.h"

namespace plat::ui {

BitmapButton::~BitmapButton() {
    if (button_ && isWindow(button_) && previous_) {
        setWindowLong(button_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        setWindowLong(button_, GWL_USERDATA, 0);
    }
}

bool BitmapButton::subclass(HWND parent, int id) {
    HWND button = getDlgItem(parent, id);
    if (!button)
        return false;
    button_ = button;
    LONG_PTR style = getWindowLong(button, GWL_STYLE);
    setWindowLong(button, GWL_STYLE, (style & ~LONG_PTR(BS_TYPEMASK)) | BS_OWNERDRAW);
    // Set before the procedure is swapped, so that windowProc finds the object from its first
    // message on.
    setWindowLong(button, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
    previous_ = reinterpret_cast<WNDPROC>(
        setWindowLong(button, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&BitmapButton::windowProc)));
    return true;
}

bool BitmapButton::loadBitmaps(HINSTANCE instance, UINT upId, UINT downId) {
    ResourceModule* module = instance ? ResourceModule::fromInstance(instance) : ResourceModule::current();
    if (!module || !module->hasBitmap(downId))
        return false;
    auto up = module->bitmapSurface(upId);
    if (!up)
        return false;
    setBitmaps(std::move(up), nullptr);
    // setBitmaps clears downModule_, so the pending down picture is noted only after that call.
    downModule_ = module;
    downId_ = downId;
    return true;
}

const std::shared_ptr<gdi::Surface>& BitmapButton::downImage() {
    if (!down_ && downModule_) {
        down_ = downModule_->bitmapSurface(downId_);
        // One attempt only: a resource that yields no surface is not asked for again.
        downModule_ = nullptr;
    }
    return down_;
}

void BitmapButton::setBitmaps(std::shared_ptr<gdi::Surface> up, std::shared_ptr<gdi::Surface> down) {
    up_ = std::move(up);
    down_ = std::move(down);
    downModule_ = nullptr;
    if (button_)
        invalidateRect(button_, nullptr, TRUE);
}

void BitmapButton::sizeToContent() {
    if (!button_ || !up_)
        return;
    setWindowPos(button_, nullptr, 0, 0, up_->width(), up_->height(), SWP_NOMOVE | SWP_NOZORDER);
}

void BitmapButton::draw(const DRAWITEMSTRUCT& item) {
    if (!item.hDC)
        return;
    bool pressed = item.itemState & ODS_SELECTED;
    // downImage() fills down_ as a side effect before it is read here; without a down picture the
    // pressed button shows up_.
    const std::shared_ptr<gdi::Surface>& image = pressed && downImage() ? down_ : up_;
    if (!image)
        return;
    auto memory = gdi::DeviceContext::createMemory();
    memory->selectBitmap(image);
    item.hDC->bitBlt(item.rcItem.left, item.rcItem.top, image->width(), image->height(), *memory, 0, 0);
}

LRESULT BitmapButton::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<BitmapButton*>(getWindowLong(window, GWL_USERDATA));
    if (!self)
        return defWindowProc(window, message, wParam, lParam);
    if (message == OCM_BASE + WM_DRAWITEM) {
        self->draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    return callWindowProc(self->previous_, window, message, wParam, lParam);
}

}  // namespace plat::ui
