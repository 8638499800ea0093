#pragma once
// The widget window: the child window of class "ZORBWWndCls" that shows the
// widget's current document. Window word 0 holds the widget instance (made
// when the window is created), word 1 the tap-and-hold record (TapAndHold).
//
// The window procedure scrolls, paints the current document under the loader
// lock, handles stylus taps and the tap-and-hold menu, passes form-control
// messages to the owner-drawn controls and the form code, and carries out the
// loader's WM_WIDGET_LOADER messages. It runs on the thread that created the
// window.

#include <cstdint>

#include "engine/browser/page/EngineServices.h"
#include "platform/ui/WindowTypes.h"

namespace qvr {

struct Document;
struct WidgetInstance;

inline constexpr const char16_t* kWidgetWindowClass = u"ZORBWWndCls";
inline constexpr UINT kWidgetControlId = 28928;

LRESULT WidgetWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class WidgetWindow {
public:
    // Registers the image-button class, then the widget class, for the
    // process. false (last error set) when either registration fails, e.g.
    // because it was made before.
    static bool registerClasses(HINSTANCE module);

    // Creates a widget window: child, visible, with both scroll bars, control
    // id 28928. Its creation makes the widget instance with the host's module
    // and the services. nullptr when the window or the instance cannot be made.
    static HWND create(HWND parent, HINSTANCE hostModule, int x, int y, int width, int height,
                       const EngineServices& services);

    // The instance of a widget window (nullptr once the window is going).
    static WidgetInstance* instanceOf(HWND window);

    // Shows the current document (code 1): scroll bars for its page with the
    // position reset, then a repaint. `given` is only a hint: a document that
    // is no longer the current one is not shown.
    static void showDocument(HWND window, WidgetInstance* instance, Document* given);
    // The document leaves the screen (code 3): its scroll position and form
    // values go to its history entry, its form state and every engine control
    // go; `free` frees the document too. The document is off the stack.
    static void releaseView(HWND window, WidgetInstance* instance, Document* document, bool free);
};

}  // namespace qvr
