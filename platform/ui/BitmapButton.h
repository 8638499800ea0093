#pragma once
// A push button that shows a picture: one image while it is up, another
// while it is pressed. It takes over an owner-drawn button of a form (the
// form reflects WM_DRAWITEM to it) and can size the button to its picture.
//
// UI thread only. The object must outlive its hold on the button, or be
// destroyed first (it then gives the button its procedure back).

#include <memory>

#include "platform/ui/Window.h"

namespace plat::gdi {
class Surface;
}

namespace plat::ui {

class ResourceModule;

class BitmapButton {
public:
    BitmapButton() = default;
    ~BitmapButton();
    BitmapButton(const BitmapButton&) = delete;
    BitmapButton& operator=(const BitmapButton&) = delete;

    // Takes over the button `id` of `parent` (made owner-drawn); false when
    // there is no such control.
    bool subclass(HWND parent, int id);
    HWND window() const { return button_; }

    // The pictures from bitmap resources `upId` and `downId` of `instance`
    // (the current module for nullptr); false when either is missing. The
    // down picture is made when the button is first pressed (or asked for),
    // so a panel shows its first frame without drawing pictures it does not show.
    bool loadBitmaps(HINSTANCE instance, UINT upId, UINT downId);
    void setBitmaps(std::shared_ptr<gdi::Surface> up, std::shared_ptr<gdi::Surface> down);
    const std::shared_ptr<gdi::Surface>& upImage() const { return up_; }
    const std::shared_ptr<gdi::Surface>& downImage();

    // Gives the button the size of its up picture.
    void sizeToContent();

private:
    static LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void draw(const DRAWITEMSTRUCT& item);

    HWND button_ = nullptr;
    WNDPROC previous_ = nullptr;
    std::shared_ptr<gdi::Surface> up_;
    std::shared_ptr<gdi::Surface> down_;
    // The down picture's resource while it is not made yet.
    ResourceModule* downModule_ = nullptr;
    UINT downId_ = 0;
};

}  // namespace plat::ui
