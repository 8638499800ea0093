#pragma once
// VelmoraAdmin's own resources (English only): the dialogs of the sheet's
// pages and of its three dialogs, the messages, the check and folder
// pictures and the page separator.

#include "platform/gdi/Color.h"
#include "platform/ui/ResourceModule.h"

namespace admin {

// The colour of the pictures' pixels that are left out when they are drawn.
inline constexpr COLORREF kImageMaskColour = RGB(255, 0, 255);

// The module "VelmoraAdmin", registered when first asked for.
plat::ui::ResourceModule& adminResourceModule();
HINSTANCE adminInstance();

}  // namespace admin
