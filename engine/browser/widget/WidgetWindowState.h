#pragma once
// The process-wide state of the widget window: the window itself (the width
// pages are laid out to and the window text is measured on) and a flag that
// suppresses painting and resizing while the scroll bars are being reset.

#include "platform/ui/WindowTypes.h"

namespace qvr {

class WidgetWindowState {
public:
    static HWND window();
    static void setWindow(HWND window);

    static bool paintingSuppressed();

    // Suppresses painting and resizing for its lifetime; may be nested.
    class PaintingSuppression {
    public:
        PaintingSuppression();
        ~PaintingSuppression();
        PaintingSuppression(const PaintingSuppression&) = delete;
        PaintingSuppression& operator=(const PaintingSuppression&) = delete;
    };
};

}  // namespace qvr
