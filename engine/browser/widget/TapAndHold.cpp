/*
 * Turns stylus messages on the widget window into navigations, through one heap record whose
 * pointer sits in a window word. stylusDown hit-tests the document, frames the element, starts the
 * hold timer and stores the record. Then stylusUp or holdTimerFired carries on, and both can lead
 * to open, the latter by way of menuCommand; open copies the URL, ends the record and only then
 * navigates. The frame is drawn in XOR mode, so drawing and erasing are the same call and the
 * framed flag must match the screen.
 */
#include "engine/browser/widget/TapAndHold.h"

#include <mutex>
#include <new>

#include "core/services/controls/OwnerDrawnCombo.h"
#include "engine/browser/LocalizedResourceId.h"
#include "engine/browser/page/HitTest.h"
#include "engine/browser/widget/EngineModule.h"
#include "engine/browser/widget/WidgetInstance.h"
#include "engine/browser/widget/WidgetNavigation.h"
#include "engine/browser/widget/WidgetScrolling.h"
#include "platform/gdi/Pen.h"
#include "platform/gdi/SystemColors.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"

namespace qvr {

namespace {

constexpr int kTapAndHoldWord = 4;  // window word 1

bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

void assign(const char* text, bool* has, std::string* out) {
    *has = text != nullptr;
    *out = text ? text : "";
}

// What the stylus hit, from the hit test of the current document; nullptr
// when nothing was hit (or the services are not there).
TapAndHold* hitAt(HWND window, WidgetInstance* instance, POINT point) {
    const EngineServices& services = instance->services;
    if (!services.hitTest || !services.hitInformation) {
        return nullptr;
    }
    const POINT scroll = WidgetScrollPosition(window);
    // Held until the hit's texts are copied into the record, since they arrive as plain pointers
    // from the current document's hit test and that document may go away once the lock is free.
    std::lock_guard guard(instance->loader.lock);
    if (!LoaderCurrentDocument(&instance->loader)) {
        return nullptr;
    }
    POINT bitmapPoint{-1, -1};
    if (services.hitTest(&instance->loader, point, scroll, POINT{0, 0}, &bitmapPoint) != 0) {
        return nullptr;
    }
    HitInformation hit;
    RECT rect{};
    if (services.hitInformation(&instance->loader, bitmapPoint, &hit, &rect) != 0) {
        return nullptr;
    }
    auto* record = new (std::nothrow) TapAndHold;
    if (!record) {
        return nullptr;
    }
    assign(hit.linkUrl, &record->hasLink, &record->linkUrl);
    record->linkText = hit.linkText ? hit.linkText : "";
    assign(hit.screenImageUrl, &record->hasScreenImage, &record->screenImageUrl);
    assign(hit.fullImageUrl, &record->hasFullImage, &record->fullImageUrl);
    record->bitmapPoint = bitmapPoint;
    // Taking off the scroll position turns the hit rectangle into window coordinates: a top of 500
    // on a page scrolled by 480 becomes 20.
    record->rect = RECT{rect.left - scroll.x, rect.top - scroll.y, rect.right - scroll.x, rect.bottom - scroll.y};
    return record;
}

}  // namespace

TapAndHold* TapAndHold::of(HWND window) {
    return reinterpret_cast<TapAndHold*>(plat::ui::getWindowLong(window, kTapAndHoldWord));
}

void TapAndHold::toggleFrame(HWND window) {
    HDC dc = plat::ui::getDC(window);
    if (!dc) {
        return;
    }
    dc->save();
    dc->selectPen(plat::gdi::createPen(plat::gdi::PS_DASH, 1, plat::gdi::sysColor(plat::gdi::COLOR_HIGHLIGHT)));
    dc->selectBrush(plat::gdi::hollowBrush());
    dc->setROP2(plat::gdi::R2_XORPEN);
    // The drawing call leaves out the right and bottom edges, so one is added to cover the same
    // inclusive rectangle that inside() tests.
    dc->rectangle(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
    dc->restore();
    plat::ui::releaseDC(window, dc);
    framed = !framed;
}

// Opens a link (a new history entry over an emptied stack) or an image (over
// the current document). The record is ended first: the host may pump
// messages while a navigation starts, and its texts must not be in use then.
void TapAndHold::open(HWND window, WidgetInstance* instance, Target target) {
    TapAndHold* record = of(window);
    bool link = false;
    bool found = false;
    std::string url;
    // Only the first URL present is taken, so the order of the calls below is the order of
    // preference.
    auto take = [&](bool has, const std::string& text, bool isLink) {
        if (!found && has) {
            found = true;
            link = isLink;
            url = text;
        }
    };
    if (record) {
        switch (target) {
        case Target::LinkOrImage:
            take(record->hasLink, record->linkUrl, true);
            take(record->hasFullImage, record->fullImageUrl, false);
            take(record->hasScreenImage, record->screenImageUrl, false);
            break;
        case Target::Link: take(record->hasLink, record->linkUrl, true); break;
        case Target::FullImage: take(record->hasFullImage, record->fullImageUrl, false); break;
        case Target::ScreenImage: take(record->hasScreenImage, record->screenImageUrl, false); break;
        case Target::None: break;
        }
    }
    // Frees the record, which is why url was copied above. It runs for Target::None as well, so a
    // tap that opens nothing still ends here.
    end(window);
    if (!found || !instance) {
        return;
    }
    if (link) {
        WidgetNavigate(instance, url.c_str(),
                       WidgetNavigationParams(kLoadNormal, kPlaceReplaceStack, kTapOriginPage, true, -1));
    } else {
        WidgetNavigate(instance, url.c_str(),
                       WidgetNavigationParams(kLoadNormal, kPlaceOver, kTapOriginPage, false, -1));
    }
}

void TapAndHold::end(HWND window) {
    TapAndHold* record = of(window);
    if (!record) {
        return;
    }
    // The word is cleared before anything else, so of() no longer finds a record that is about to
    // be freed.
    plat::ui::setWindowLong(window, kTapAndHoldWord, 0);
    if (record->timer) {
        plat::ui::killTimer(window, record->timer);
        record->timer = 0;
    }
    if (record->framed) {
        record->toggleFrame(window);
    }
    delete record;
}

void TapAndHold::stylusDown(HWND window, WidgetInstance* instance, POINT point, bool doubleTap) {
    qvrComboUnpopAll(nullptr);
    plat::ui::setFocus(window);
    // A leftover tap is ended first; storing a new record over the old one would leak it and leave
    // its frame on the screen.
    end(window);
    if (doubleTap || !instance) {
        return;
    }
    TapAndHold* record = hitAt(window, instance, point);
    if (!record) {
        return;
    }
    record->toggleFrame(window);
    // A quarter longer than the double-click time: 500 ms gives 625 ms.
    const UINT holdTime = plat::ui::getDoubleClickTime() * 5 / 4;
    record->timer = plat::ui::setTimer(window, kHoldTimerId, holdTime, nullptr);
    plat::ui::setWindowLong(window, kTapAndHoldWord, reinterpret_cast<LONG_PTR>(record));
    if (record->hasLink) {
        WidgetRaiseLinkUnderStylus(instance, record->linkUrl.c_str());
    }
}

void TapAndHold::stylusUp(HWND window, WidgetInstance* instance, POINT point) {
    TapAndHold* record = of(window);
    if (!record) {
        return;
    }
    if (record->framed) {
        record->toggleFrame(window);
    }
    Target target = Target::None;
    // Non-zero only while the hold timer has not fired, as holdTimerFired sets it to 0; after
    // that, lifting the stylus opens nothing.
    if (record->timer) {
        // A short tap.
        plat::ui::killTimer(window, record->timer);
        record->timer = 0;
        if (inside(record->rect, point)) {
            target = Target::LinkOrImage;
        }
    }
    open(window, instance, target);
    if (instance) {
        WidgetRaiseLinkUnderStylus(instance, nullptr);
    }
}

void TapAndHold::holdTimerFired(HWND window, WidgetInstance* instance) {
    TapAndHold* record = of(window);
    // Window timers repeat until killed. This comes before the record check so that a tick without
    // a record stops the timer too.
    plat::ui::killTimer(window, kHoldTimerId);
    if (!record) {
        return;
    }
    record->timer = 0;
    if (record->framed) {
        record->toggleFrame(window);
    }
    HINSTANCE module = instance && instance->engineModule ? instance->engineModule : engineInstance();
    HMENU menu = plat::ui::loadMenu(module, LocalizedResourceId(module, kHoldMenuId, RT_MENU));
    HMENU popup = menu ? plat::ui::getSubMenu(menu, 0) : nullptr;
    UINT choice = 0;
    if (popup) {
        auto enable = [popup](UINT command, bool on) {
            plat::ui::enableMenuItem(popup, command,
                                     plat::ui::MF_BYCOMMAND | (on ? plat::ui::MF_ENABLED : plat::ui::MF_GRAYED));
        };
        enable(kCommandFollowLink, record->hasLink);
        enable(kCommandViewFullSize, record->hasFullImage);
        enable(kCommandViewScreenSize, record->hasScreenImage);
        POINT corner{record->rect.left, record->rect.bottom};
        plat::ui::clientToScreen(window, &corner);
        // TPM_RETURNCMD makes the call return the chosen command, or 0 when the menu is dismissed.
        // Messages are dispatched while the menu is up and may end the tap, so record is not used
        // after this point and open looks it up again.
        choice = static_cast<UINT>(
            plat::ui::trackPopupMenu(popup, plat::ui::TPM_LEFTALIGN | plat::ui::TPM_TOPALIGN | plat::ui::TPM_RETURNCMD,
                                     corner.x, corner.y, 0, window, nullptr));
    }
    if (menu) {
        plat::ui::destroyMenu(menu);
    }
    if (instance) {
        WidgetRaiseLinkUnderStylus(instance, nullptr);
    }
    // Without a choice the record stays in the window word, unframed and with timer 0, until a
    // later stylus message ends it.
    if (choice) {
        menuCommand(window, instance, choice);
    }
}

void TapAndHold::menuCommand(HWND window, WidgetInstance* instance, UINT command) {
    switch (command) {
    case kCommandFollowLink: open(window, instance, Target::Link); break;
    case kCommandViewFullSize: open(window, instance, Target::FullImage); break;
    case kCommandViewScreenSize: open(window, instance, Target::ScreenImage); break;
    // The cancel command and unknown ones open nothing but still release the record.
    default: end(window); break;
    }
}

}  // namespace qvr
