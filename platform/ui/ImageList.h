#pragma once
// Image lists: a row of equally sized images cut from bitmaps, each drawn
// with or without its mask (the pixels of the mask colour left out).

#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/Color.h"
#include "platform/ui/WindowTypes.h"

namespace plat::gdi {
class Surface;
}

namespace plat::ui {

inline constexpr UINT ILC_MASK = 0x1;
inline constexpr UINT ILC_COLOR = 0x0;
inline constexpr UINT ILD_NORMAL = 0x0;
inline constexpr UINT ILD_TRANSPARENT = 0x1;

class ImageList {
public:
    ImageList(int width, int height, UINT flags, int grow);
    int width() const { return width_; }
    int height() const { return height_; }
    int count() const { return static_cast<int>(images_.size()); }
    // Cuts the bitmap into images of the list's width; with a mask colour
    // (lists made with ILC_MASK) those pixels are left out when drawn.
    // Returns the index of the first new image, -1 for a bitmap too small.
    int add(const gdi::Surface& bitmap, std::optional<COLORREF> maskColor);
    bool draw(int index, HDC dc, int x, int y, UINT style) const;

private:
    struct Image {
        std::shared_ptr<gdi::Surface> pixels;
        std::vector<bool> transparent;  // row-major, width x height
    };
    int width_;
    int height_;
    bool masked_;
    std::vector<Image> images_;
};

using HIMAGELIST = ImageList*;
HIMAGELIST imageListCreate(int width, int height, UINT flags, int initial, int grow);
BOOL imageListDestroy(HIMAGELIST list);
int imageListAdd(HIMAGELIST list, const gdi::Surface* bitmap);
int imageListAddMasked(HIMAGELIST list, const gdi::Surface* bitmap, COLORREF maskColor);
int imageListGetImageCount(HIMAGELIST list);
BOOL imageListDraw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);

// A bitmap of a module's resources (a BMP file in its tables); nullptr when
// it has none or the bytes do not decode.
std::shared_ptr<gdi::Surface> loadBitmap(HINSTANCE instance, UINT id);

}  // namespace plat::ui
