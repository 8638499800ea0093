/*
 * Runs the widget window: its procedure sends messages on to painting, scrolling, the form
 * controls, tap and hold, or the handling of the loader's requests. WM_CREATE makes the instance
 * and stores it in a window word, from which later messages fetch it; WM_DESTROY clears the word
 * but leaves the instance to its owner. The loader reaches the window through posted
 * WM_WIDGET_LOADER messages, so documents are shown and released on the window's thread. Code that
 * looks up the current document holds the loader lock, and gives it up before a form command or a
 * forced repaint.
 */
#include "engine/browser/widget/WidgetWindow.h"

#include <mutex>

#include "core/services/controls/OwnerDrawnButtons.h"
#include "core/services/controls/OwnerDrawnCombo.h"
#include "engine/browser/LocalMemory.h"
#include "engine/browser/forms/ImageButton.h"
#include "engine/browser/page/Document.h"
#include "engine/browser/page/DrawingSurface.h"
#include "engine/browser/page/FontTable.h"
#include "engine/browser/page/LayoutRecords.h"
#include "engine/browser/page/PagePainter.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/store/history.h"
#include "engine/browser/widget/EngineModule.h"
#include "engine/browser/widget/TapAndHold.h"
#include "engine/browser/widget/WidgetInstance.h"
#include "engine/browser/widget/WidgetProcessState.h"
#include "engine/browser/widget/WidgetScrolling.h"
#include "platform/gdi/SystemColors.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"

namespace qvr {

namespace {

constexpr int kInstanceWord = 0;  // window word 0

struct WidgetWindowCreation {
    const EngineServices* services = nullptr;
};

POINT lParamPoint(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// Runs inside createWindow. Returning -1 makes Windows give up the creation, so createWindow
// yields no window when the instance cannot be made.
LRESULT onCreate(HWND window, LPARAM lParam) {
    const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
    const auto* creation = create ? static_cast<const WidgetWindowCreation*>(create->lpCreateParams) : nullptr;
    WidgetInstance* instance = WidgetInstanceCreate(window, create ? create->hInstance : nullptr, engineInstance(),
                                                    creation ? creation->services : nullptr);
    if (!instance) {
        return -1;
    }
    plat::ui::setWindowLong(window, kInstanceWord, reinterpret_cast<LONG_PTR>(instance));
    return 0;
}

// Loader messages still queued for a window that goes: the documents they
// hand over to be freed would be lost with them.
void dropQueuedLoaderMessages(HWND window, WidgetInstance* instance) {
    MSG message;
    // The filter spans both private messages, so queued scroll requests are taken out and ignored
    // as well.
    while (plat::ui::peekMessage(&message, window, WM_WIDGET_LOADER, WM_WIDGET_SCROLL_TO, plat::ui::PM_REMOVE)) {
        // Only a release with the free option passes on ownership of its document; a document
        // named by another message must not be freed here.
        if (message.message != WM_WIDGET_LOADER || LOWORD(message.wParam) != kLoaderRelease ||
            HIWORD(message.wParam) != kLoaderOptionFree) {
            continue;
        }
        DocumentFree(reinterpret_cast<Document*>(message.lParam), instance ? &instance->services : nullptr);
    }
}

void onDestroy(HWND window, WidgetInstance* instance, WPARAM wParam, LPARAM lParam) {
    TapAndHold::end(window);
    if (instance) {
        // Under the loader lock, so that no loader operation is between
        // reading the window and posting to it.
        std::lock_guard guard(instance->loader.lock);
        WidgetDetachWindow(instance);
    }
    // From here instanceOf returns nullptr for this window, while the local `instance` stays
    // valid: its owner frees it later.
    plat::ui::setWindowLong(window, kInstanceWord, 0);
    // Emptied only after the detach, when the loader posts no more; earlier, a document could
    // still arrive after the loop had ended.
    dropQueuedLoaderMessages(window, instance);
    LRESULT ignored = 0;
    btnexSendMessage(WM_DESTROY, wParam, lParam, &ignored);
    chkexSendMessage(WM_DESTROY, wParam, lParam, &ignored);
    // A widget made later may have taken this slot, and its handle must stay.
    if (WidgetProcessState::window() == window) {
        WidgetProcessState::setWindow(nullptr);
    }
}

void onSize(HWND window, WidgetInstance* instance) {
    if (!instance || WidgetProcessState::paintingSuppressed()) {
        return;
    }
    std::lock_guard guard(instance->loader.lock);
    LONG width = 0, height = 0;
    if (PageSize(LoaderCurrentDocument(&instance->loader), &width, &height) == kRecordOk) {
        SetWidgetScrollRanges(window, width, height, false);
    }
}

void onPaint(HWND window, WidgetInstance* instance) {
    PAINTSTRUCT paint;
    // beginPaint and endPaint run even when nothing is drawn: without them the update region would
    // stay invalid and WM_PAINT would keep coming.
    HDC dc = plat::ui::beginPaint(window, &paint);
    if (instance && dc && !WidgetProcessState::paintingSuppressed()) {
        std::lock_guard guard(instance->loader.lock);
        Document* current = LoaderCurrentDocument(&instance->loader);
        const RECT& update = paint.rcPaint;
        if (current && update.left < update.right && update.top < update.bottom) {
            // PaintDocument gets two clips, the whole client area and the part that needs
            // repainting; the scroll position tells it which page point lies at the window's
            // corner.
            RECT clips[kPaintClipRects];
            plat::ui::getClientRect(window, &clips[kClientClip]);
            clips[kUpdateClip] = update;
            DrawingSurface surface{window, dc, instance->hostModule};
            PaintDocument(current, clips, kPaintClipRects, WidgetScrollPosition(window), POINT{0, 0}, &surface,
                          instance->services.paintForm);
        }
    }
    plat::ui::endPaint(window, &paint);
}

// An image button (a form image that submits) shows the bitmap of the page
// image it stands for.
void drawImageButton(HWND window, WidgetInstance* instance, const DRAWITEMSTRUCT& item) {
    const auto* image =
        reinterpret_cast<const uint8_t*>(plat::ui::getWindowLong(item.hwndItem, plat::ui::GWL_USERDATA));
    if (!image || !item.hDC) {
        return;
    }
    std::lock_guard guard(instance->loader.lock);
    uint32_t length = 0;
    const uint8_t* bitmap = FirstTextChild(image, &length);
    if (!bitmap) {
        return;
    }
    DrawingSurface surface{window, item.hDC, instance->hostModule};
    drawBitmap(&surface, bitmap, length, item.rcItem);
}

void onFormCommand(WidgetInstance* instance, WPARAM wParam, HWND control) {
    if (!instance->services.formCommand) {
        return;
    }
    // The position is a screen point and is made relative to the control: a click at (130, 90) on
    // a control whose client area starts at (100, 80) gives (30, 10).
    const DWORD position = plat::ui::getMessagePos();
    POINT point{GET_X_LPARAM(static_cast<LPARAM>(position)), GET_Y_LPARAM(static_cast<LPARAM>(position))};
    plat::ui::screenToClient(control, &point);
    auto* element = reinterpret_cast<uint8_t*>(plat::ui::getWindowLong(control, plat::ui::GWL_USERDATA));
    DocumentFormState* formState = nullptr;
    {
        std::lock_guard guard(instance->loader.lock);
        Document* current = LoaderCurrentDocument(&instance->loader);
        formState = current ? current->formState : nullptr;
    }
    // The form code may submit, which navigates: the loader lock is not held.
    instance->services.formCommand(formState, LOWORD(wParam), point, element, &instance->loader.sink);
}

LRESULT onControlMessage(HWND window, WidgetInstance* instance, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // Both control families see the message before the widget does; a nonzero return means it was
    // theirs, and `result` is the answer to pass back.
    if (btnexSendMessage(message, wParam, lParam, &result)) {
        // A radio of a form: after the radio family has checked it, the form
        // keeps the states of the group's other radios.
        if (instance && message == WM_COMMAND && lParam && HIWORD(wParam) == 0) {
            onFormCommand(instance, wParam, reinterpret_cast<HWND>(lParam));
        }
        return result;
    }
    if (chkexSendMessage(message, wParam, lParam, &result)) {
        return result;
    }
    if (!instance) {
        return 0;
    }
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item && item->CtlType == ODT_BUTTON) {
            drawImageButton(window, instance, *item);
            return TRUE;
        }
        return 0;
    }
    // A menu command comes with no control handle in lParam. For a control, the high word is the
    // notification, and 0 is a button click; others, such as focus changes, are ignored.
    HWND control = reinterpret_cast<HWND>(lParam);
    if (!control) {
        TapAndHold::menuCommand(window, instance, LOWORD(wParam));
    } else if (HIWORD(wParam) == 0) {
        onFormCommand(instance, wParam, control);
    }
    return 0;
}

void onKey(HWND window, WPARAM key) {
    switch (key) {
    case VK_END:
        ScrollWidget(window, SB_HORZ, SB_BOTTOM);
        ScrollWidget(window, SB_VERT, SB_BOTTOM);
        break;
    case VK_HOME:
        ScrollWidget(window, SB_HORZ, SB_TOP);
        ScrollWidget(window, SB_VERT, SB_TOP);
        break;
    // In Windows SB_LINELEFT equals SB_LINEUP and SB_LINERIGHT equals SB_LINEDOWN, so ScrollStep
    // needs no separate cases for the horizontal bar.
    case VK_LEFT: ScrollWidget(window, SB_HORZ, SB_LINELEFT); break;
    case VK_RIGHT: ScrollWidget(window, SB_HORZ, SB_LINERIGHT); break;
    case VK_UP: ScrollWidget(window, SB_VERT, SB_LINEUP); break;
    case VK_DOWN: ScrollWidget(window, SB_VERT, SB_LINEDOWN); break;
    default: break;
    }
}

void onLoaderMessage(HWND window, WidgetInstance* instance, WPARAM wParam, LPARAM lParam) {
    auto* document = reinterpret_cast<Document*>(lParam);
    switch (LOWORD(wParam)) {
    case kLoaderShow: WidgetWindow::showDocument(window, instance, document); break;
    case kLoaderRelease:
        if (document) {
            WidgetWindow::releaseView(window, instance, document, HIWORD(wParam) == kLoaderOptionFree);
        }
        break;
    case kLoaderCovered: {
        std::lock_guard guard(instance->loader.lock);
        // The message was queued, so the document may have gone by now. LoaderHoldsDocument must
        // answer before `formState` is read through the pointer, and the lock is kept until the
        // form values have been taken.
        if (document && LoaderHoldsDocument(&instance->loader, document) && document->formState &&
            instance->services.keepFormValues) {
            instance->services.keepFormValues(document->formState, window);
        }
        break;
    }
    default: break;
    }
    plat::ui::invalidateRect(window, nullptr, TRUE);
}

}  // namespace

bool WidgetWindow::registerClasses(HINSTANCE module) {
    if (!registerImageButtonClass(module)) {
        return false;
    }
    plat::ui::WNDCLASS windowClass;
    // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive at all. CS_GLOBALCLASS lets a host module
    // create windows of this class although it was registered under another module.
    windowClass.style = CS_VREDRAW | CS_DBLCLKS | CS_GLOBALCLASS;
    windowClass.lpfnWndProc = WidgetWndProc;
    windowClass.cbWndExtra = 8;  // two words
    windowClass.hInstance = module;
    windowClass.hbrBackground = plat::gdi::COLOR_WINDOW + 1;
    windowClass.lpszClassName = kWidgetWindowClass;
    return plat::ui::registerClass(windowClass) != 0;
}

HWND WidgetWindow::create(HWND parent, HINSTANCE hostModule, int x, int y, int width, int height,
                          const EngineServices& services) {
    // The record can live on the stack, since WM_CREATE is handled before createWindow returns.
    WidgetWindowCreation creation;
    creation.services = &services;
    HWND window = plat::ui::createWindow(
        0, kWidgetWindowClass, u"", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, x, y, width, height, parent,
        reinterpret_cast<HMENU>(static_cast<uintptr_t>(kWidgetControlId)), hostModule, &creation);
    if (!window) {
        return nullptr;
    }
    // Recorded before the font table is built, because text is measured on this window. The table
    // is built once and shared by later widgets.
    WidgetProcessState::setWindow(window);
    if (!FontTable::instance().isBuilt()) {
        FontTable::instance().build();
    }
    return window;
}

// nullptr until onCreate has stored the instance, and again once onDestroy has cleared the word.
WidgetInstance* WidgetWindow::instanceOf(HWND window) {
    return reinterpret_cast<WidgetInstance*>(plat::ui::getWindowLong(window, kInstanceWord));
}

// The message's document is not used: the loader may have moved on since posting, so the current
// one sets the ranges.
void WidgetWindow::showDocument(HWND window, WidgetInstance* instance, Document* /*given*/) {
    {
        std::lock_guard guard(instance->loader.lock);
        LONG width = 0, height = 0;
        if (PageSize(LoaderCurrentDocument(&instance->loader), &width, &height) == kRecordOk) {
            SetWidgetScrollRanges(window, width, height, true);
        }
    }
    // updateWindow paints at once through onPaint, which takes the loader lock itself; hence the
    // block above ends first.
    plat::ui::invalidateRect(window, nullptr, TRUE);
    plat::ui::updateWindow(window);
}

// The order matters: the form values and scroll position are saved while the controls still exist,
// then the form state and the controls go, and the document itself comes last because the earlier
// steps read it.
void WidgetWindow::releaseView(HWND window, WidgetInstance* instance, Document* document, bool free) {
    const EngineServices& services = instance->services;
    uint8_t* formRecord = nullptr;
    uint32_t formLength = 0;
    if (document->formState && services.buildFormRecords) {
        if (services.buildFormRecords(document->formState, &formRecord, &formLength) != 0) {
            formRecord = nullptr;
            formLength = 0;
        }
    }
    // A document with a negative key has no history entry to update.
    if (document->historyKey >= 0) {
        const POINT position = WidgetScrollPosition(window);
        const HistoryScroll scroll{position.x, position.y};
        const HistoryFormRecords form{formRecord, formLength};
        HistoryUpdate(instance->history, nullptr, &scroll, formRecord ? &form : nullptr, document->historyKey);
    }
    memFree(formRecord);
    if (document->formState && services.freeFormState) {
        services.freeFormState(document->formState);
        // The document may live on when `free` is false, so it must not keep a pointer to the
        // freed state.
        document->formState = nullptr;
    }
    TapAndHold::end(window);
    btnexDestroyAll();
    chkexDestroyAll();
    qvrComboDestroyAll();
    plat::ui::invalidateRect(window, nullptr, TRUE);
    if (free) {
        DocumentFree(document, &services);
    }
}

LRESULT WidgetWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        return onCreate(window, lParam);
    }
    WidgetInstance* instance = WidgetWindow::instanceOf(window);
    switch (message) {
    case WM_DESTROY: onDestroy(window, instance, wParam, lParam); return 0;
    case WM_SIZE: onSize(window, instance); return 0;
    case WM_PAINT: onPaint(window, instance); return 0;
    case WM_DRAWITEM:
    case WM_COMMAND: return onControlMessage(window, instance, message, wParam, lParam);
    case WM_MEASUREITEM:
    case WM_NOTIFY: return 0;
    case WM_KEYDOWN: onKey(window, wParam); return 0;
    case WM_HSCROLL: ScrollWidget(window, SB_HORZ, LOWORD(wParam)); return 0;
    case WM_VSCROLL: ScrollWidget(window, SB_VERT, LOWORD(wParam)); return 0;
    case WM_TIMER:
        if (wParam == kHoldTimerId) {
            TapAndHold::holdTimerFired(window, instance);
            return 0;
        }
        break;
    // The second press of a double tap arrives as WM_LBUTTONDBLCLK instead of WM_LBUTTONDOWN, so
    // both lead to stylusDown.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        TapAndHold::stylusDown(window, instance, lParamPoint(lParam), message == WM_LBUTTONDBLCLK);
        return 0;
    case WM_LBUTTONUP: TapAndHold::stylusUp(window, instance, lParamPoint(lParam)); return 0;
    case WM_ENTERMENULOOP: qvrComboUnpopAll(nullptr); return -1;
    case WM_WIDGET_LOADER:
        if (instance) {
            onLoaderMessage(window, instance, wParam, lParam);
        }
        return 0;
    case WM_WIDGET_SCROLL_TO:
        // The inner uint32_t cast takes the low 32 bits of wParam, which restores a negative x: -5
        // was posted as 4294967291.
        ScrollWidgetToPoint(window, static_cast<int32_t>(static_cast<uint32_t>(wParam)), static_cast<int32_t>(lParam));
        return 0;
    default: break;
    }
    return plat::ui::defWindowProc(window, message, wParam, lParam);
}

}  // namespace qvr
