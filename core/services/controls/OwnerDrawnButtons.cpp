/*
 * Exposes three families of buttons through plain functions that take window handles, with one
 * ControlRegistry per family owning the objects. Creation lists a control only once its window
 * exists, and destruction takes it off the list before its window goes. The parent window must
 * pass its messages to the forwarders of the radio buttons and check boxes, since drawing and
 * clicks reach those controls that way.
 */
#include "core/services/controls/OwnerDrawnButtons.h"

#include "core/services/QvrResourceModule.h"
#include "core/services/controls/CBtnEx.h"
#include "core/services/controls/CChkEx.h"
#include "core/services/controls/CQVRPushButton.h"
#include "core/services/controls/ControlRegistry.h"
#include "platform/ui/WindowMessages.h"

namespace {

// Allocated on first use and not deleted, so no control's destructor runs from here at process
// exit. The other two lists work the same way.
ControlRegistry<CBtnEx>& radioButtons() {
    static auto* r = new ControlRegistry<CBtnEx>;
    return *r;
}
ControlRegistry<CChkEx>& checkBoxes() {
    static auto* r = new ControlRegistry<CChkEx>;
    return *r;
}
ControlRegistry<CQVRPushButton>& pushButtons() {
    static auto* r = new ControlRegistry<CQVRPushButton>;
    return *r;
}

template <typename Control>
HRESULT createCheck(ControlRegistry<Control>& registry, const RECT* rect, HWND parent, HWND* out, UINT id) {
    // A named local, so the module scope lasts until the window has been made and the function
    // returns.
    plat::ui::ResourceModule::Scope scope(&qvrResourceModule());
    return registry.create(rect, out, [&](Control& c, const RECT& r) { return c.create(r, parent, id); });
}

// Hands WM_DRAWITEM and WM_COMMAND to the family's control they concern.
template <typename Control>
BOOL forward(ControlRegistry<Control>& registry, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // A null item or a handle from outside this family gives FALSE, so the caller can try
        // another family.
        Control* control = item ? registry.find(item->hwndItem) : nullptr;
        if (!control)
            return FALSE;
        control->drawItem(*item);
        if (result)
            *result = TRUE;
        return TRUE;
    }
    if (message == WM_COMMAND) {
        // For a control's notification lParam is its window handle. A menu command has 0 there,
        // which find() answers with nullptr.
        Control* control = registry.find(reinterpret_cast<HWND>(lParam));
        if (!control)
            return FALSE;
        control->command(HIWORD(wParam));
        if (result)
            *result = 0;
        return TRUE;
    }
    return FALSE;
}

template <typename Control>
HRESULT destroyOne(ControlRegistry<Control>& registry, HWND window) {
    plat::ui::ResourceModule::Scope scope(&qvrResourceModule());
    // The returned pointer is not kept, so the control is deleted in this statement and its
    // destructor destroys the window while the scope still holds.
    registry.take(window);  // an unknown handle is ignored
    return 0;
}

template <typename Control>
HRESULT destroyAll(ControlRegistry<Control>& registry) {
    plat::ui::ResourceModule::Scope scope(&qvrResourceModule());
    // The list is already empty when the first control is deleted, so a message sent during the
    // destruction finds no control here.
    registry.takeAll();  // each control destroys its window as it goes
    return 0;
}

}  // namespace

extern "C" {

HRESULT btnexCreate(const RECT* rect, HWND parent, HWND* out, UINT id) {
    return createCheck(radioButtons(), rect, parent, out, id);
}

HRESULT btnexDestroy(HWND window) { return destroyOne(radioButtons(), window); }

HRESULT btnexDestroyAll() { return destroyAll(radioButtons()); }

BOOL btnexSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Handled before forward(), which knows only WM_DRAWITEM and WM_COMMAND. The whole family
    // goes, whichever parent sent the message.
    if (message == WM_DESTROY) {
        if (result)
            *result = 0;
        btnexDestroyAll();
        return TRUE;
    }
    return forward(radioButtons(), message, wParam, lParam, result);
}

HRESULT chkexCreate(const RECT* rect, HWND parent, HWND* out, UINT id) {
    return createCheck(checkBoxes(), rect, parent, out, id);
}

HRESULT chkexDestroy(HWND window) { return destroyOne(checkBoxes(), window); }

HRESULT chkexDestroyAll() { return destroyAll(checkBoxes()); }

// WM_DESTROY is not taken here and gives FALSE; check boxes go through chkexDestroy() or
// chkexDestroyAll().
BOOL chkexSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    return forward(checkBoxes(), message, wParam, lParam, result);
}

HRESULT qvrPBCreate(const RECT* rect, HWND parent, HWND* out, UINT id, const char16_t* caption) {
    plat::ui::ResourceModule::Scope scope(&qvrResourceModule());
    // Capturing by reference is enough, because the registry calls the function before create()
    // returns.
    return pushButtons().create(rect, out,
                                [&](CQVRPushButton& b, const RECT& r) { return b.create(r, parent, id, caption); });
}

HRESULT qvrPBDestroy(HWND window) {
    plat::ui::ResourceModule::Scope scope(&qvrResourceModule());
    // The local pointer owns the button until the function returns, so the object outlives its
    // window.
    std::unique_ptr<CQVRPushButton> button = pushButtons().take(window);
    if (!button)
        return -1;
    button->destroyWindow();  // the window goes first, then the object
    return 0;
}

HRESULT qvrPBDestroyAll() { return destroyAll(pushButtons()); }

}  // extern "C"

// Counts listed objects: a control whose window went with its parent is included until it is taken
// off the list.
size_t btnexCount() { return radioButtons().size(); }
size_t chkexCount() { return checkBoxes().size(); }
size_t qvrPBCount() { return pushButtons().size(); }
