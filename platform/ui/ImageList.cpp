/*
 * Cuts bitmaps into equally sized images and draws them pixel by pixel onto a device context. The
 * add method turns each tile into its own pixels plus one flag per pixel for the mask colour, and
 * draw skips the flagged pixels. The free functions wrap the class behind a handle that is a plain
 * pointer: imageListCreate allocates it, imageListDestroy frees it, and the calls in between
 * accept a null handle.
 */
#include "platform/ui/ImageList.h"

#include <span>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/ResourceModule.h"

namespace plat::ui {

ImageList::ImageList(int width, int height, UINT flags, int grow)
    : width_(width), height_(height), masked_(flags & ILC_MASK) {
    // A negative grow would turn into a huge size_t, so it counts as 0.
    images_.reserve(static_cast<size_t>(std::max(grow, 0)));
}

int ImageList::add(const gdi::Surface& bitmap, std::optional<COLORREF> maskColor) {
    if (width_ <= 0 || height_ <= 0 || bitmap.width() < width_ || bitmap.height() < height_) {
        return -1;
    }
    int first = count();
    // A last strip narrower than width_ is dropped: a bitmap 70 wide in a list of width 32 gives
    // images at 0 and 32.
    for (int left = 0; left + width_ <= bitmap.width(); left += width_) {
        Image image;
        image.pixels = bitmap.copy(RECT{left, 0, left + width_, height_});
        if (!image.pixels) {
            return -1;
        }
        // The flags exist even without a mask colour, because draw also reads them for
        // ILD_TRANSPARENT in an unmasked list.
        image.transparent.assign(static_cast<size_t>(width_ * height_), false);
        if (masked_ && maskColor) {
            for (int y = 0; y < height_; ++y) {
                for (int x = 0; x < width_; ++x) {
                    image.transparent[static_cast<size_t>(y * width_ + x)] = image.pixels->pixel(x, y) == *maskColor;
                }
            }
        }
        images_.push_back(std::move(image));
    }
    return first;
}

bool ImageList::draw(int index, HDC dc, int x, int y, UINT style) const {
    if (!dc || index < 0 || index >= count()) {
        return false;
    }
    const Image& image = images_[static_cast<size_t>(index)];
    bool useMask = masked_ || (style & ILD_TRANSPARENT);
    for (int row = 0; row < height_; ++row) {
        for (int column = 0; column < width_; ++column) {
            if (useMask && image.transparent[static_cast<size_t>(row * width_ + column)]) {
                continue;
            }
            dc->setPixel(x + column, y + row, image.pixels->pixel(column, row));
        }
    }
    return true;
}

HIMAGELIST imageListCreate(int width, int height, UINT flags, int initial, int grow) {
    (void)initial;
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    return new ImageList(width, height, flags, grow);
}

BOOL imageListDestroy(HIMAGELIST list) {
    delete list;
    return list ? TRUE : FALSE;
}

// Without a mask colour no pixel is flagged, so even a masked list draws this image whole.
int imageListAdd(HIMAGELIST list, const gdi::Surface* bitmap) {
    return list && bitmap ? list->add(*bitmap, std::nullopt) : -1;
}

int imageListAddMasked(HIMAGELIST list, const gdi::Surface* bitmap, COLORREF maskColor) {
    return list && bitmap ? list->add(*bitmap, maskColor) : -1;
}

int imageListGetImageCount(HIMAGELIST list) { return list ? list->count() : 0; }

BOOL imageListDraw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
    return list && list->draw(index, dc, x, y, style) ? TRUE : FALSE;
}

std::shared_ptr<gdi::Surface> loadBitmap(HINSTANCE instance, UINT id) {
    const ResourceModule* module = ResourceModule::fromInstance(instance);
    return module ? module->bitmapSurface(id) : nullptr;
}

}  // namespace plat::ui
