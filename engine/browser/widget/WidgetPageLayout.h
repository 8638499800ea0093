#pragma once
// Fitting the own site's pages to the widget window: the window's side of the
// device layout (page/DeviceLayout.h). Runs on the thread that completes a
// page, before the page is shown.

#include <cstdint>

#include "platform/ui/WindowTypes.h"

namespace qvr {

// Lays a page out to the window's client width when its page flag is set:
// resets both scroll bars to empty ranges while the widget windows' painting
// is suppressed, then lays the page out (LayoutPageToWidth). Nothing for a
// page that is not one of the site's own, or without a window.
void LayoutPage(uint8_t* page, HWND window);

}  // namespace qvr
