#pragma once
// What the widget windows of one process share, not the state of any one
// window: the widget window made last (the width pages are laid out to and
// the window text is measured on) and a count that suppresses the painting
// and resizing of every widget window while scroll bars are being reset.
// Any thread.

#include "platform/ui/WindowTypes.h"

namespace qvr {

class WidgetProcessState {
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
