#pragma once
// Stylus taps on the widget window. A stylus-down over a link or an image
// starts a tap-and-hold: the element's rectangle is framed, the hold timer
// runs and the link is announced to the host (event 4). Lifting the stylus
// inside the element before the timer fires follows the link (or opens the
// image); when the timer fires first, the tap-and-hold menu offers to follow
// the link or to view the image in full or screen size.
//
// The record of a tap-and-hold lives in window word 1 from the stylus-down
// until the tap ends. It keeps copies of the hit's texts, so a document that
// goes away meanwhile leaves nothing dangling. Widget thread only.

#include <cstdint>
#include <string>

#include "platform/ui/WindowTypes.h"

namespace qvr {

struct WidgetInstance;

inline constexpr UINT_PTR kHoldTimerId = 1027;
inline constexpr UINT kHoldMenuId = 1026;
enum HoldMenuCommand : UINT {
    kCommandFollowLink = 2305,
    kCommandViewFullSize = 2306,
    kCommandViewScreenSize = 2307,
    kCommandCancelMenu = 2559,
};

class TapAndHold {
public:
    UINT_PTR timer = 0;   // the hold timer's id; 0 once it fired or was stopped
    bool framed = false;  // the element's frame is drawn
    bool hasLink = false;
    std::string linkUrl;
    std::string linkText;
    bool hasScreenImage = false;
    std::string screenImageUrl;
    bool hasFullImage = false;
    std::string fullImageUrl;
    POINT bitmapPoint{-1, -1};
    RECT rect{};  // the element hit, window coordinates, edges included

    // The record of a window, or nullptr.
    static TapAndHold* of(HWND window);

    // WM_LBUTTONDOWN / WM_LBUTTONDBLCLK at a client point.
    static void stylusDown(HWND window, WidgetInstance* instance, POINT point, bool doubleTap);
    // WM_LBUTTONUP at a client point.
    static void stylusUp(HWND window, WidgetInstance* instance, POINT point);
    // WM_TIMER of the hold timer: shows the tap-and-hold menu.
    static void holdTimerFired(HWND window, WidgetInstance* instance);
    // A menu choice (a command without a control window): follows the link or
    // opens an image, then ends the tap-and-hold.
    static void menuCommand(HWND window, WidgetInstance* instance, UINT command);
    // Stops the timer, erases the frame and frees the record. Nothing without one.
    static void end(HWND window);

private:
    // What a tap or a menu choice opens: the link; for a short tap the link,
    // else the full-size, else the screen-size image; one image size.
    enum class Target { None, Link, LinkOrImage, FullImage, ScreenImage };

    void toggleFrame(HWND window);
    // Ends the tap-and-hold, then opens the target (nothing when the record
    // has no such URL).
    static void open(HWND window, WidgetInstance* instance, Target target);
};

}  // namespace qvr
