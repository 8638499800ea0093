/*
 * Empties the window's scroll bars and lays a page out to the client width that results.
 */
#include "engine/browser/widget/WidgetPageLayout.h"

#include "engine/browser/page/DeviceLayout.h"
#include "engine/browser/page/OwnSitePage.h"
#include "engine/browser/widget/WidgetProcessState.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowMessages.h"

namespace qvr {

void LayoutPage(uint8_t* page, HWND window) {
    if (!page || !window || !OwnSitePage::flagOfPage(page)) {
        return;
    }
    {
        // Emptying the ranges can hide the bars and resize the client area; unsuppressed, onSize
        // would set ranges for the current document again.
        WidgetProcessState::PaintingSuppression suppressed;
        SCROLLINFO empty;
        empty.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        plat::ui::setScrollInfo(window, SB_HORZ, &empty, FALSE);
        plat::ui::setScrollInfo(window, SB_VERT, &empty, FALSE);
    }
    // Read after the reset, so the width includes any space the vertical bar gave up.
    RECT client{};
    if (!plat::ui::getClientRect(window, &client)) {
        return;
    }
    LayoutMetrics metrics;
    metrics.clientWidth = client.right - client.left;
    metrics.scrollBarHeight = plat::gdi::systemMetric(plat::gdi::SM_CYHSCROLL);
    LayoutPageToWidth(page, metrics);
}

}  // namespace qvr
