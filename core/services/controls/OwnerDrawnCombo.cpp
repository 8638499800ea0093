/*
 * Gives callers combo boxes by window handle, with a registry owning the objects. Each call looks
 * its handle up: an unknown one yields -1 or an empty text, or is ignored.
 */
#include "core/services/controls/OwnerDrawnCombo.h"

#include <algorithm>

#include "core/services/QvrResourceModule.h"
#include "core/services/controls/CQVRCombo.h"
#include "core/services/controls/ControlRegistry.h"

namespace {

// Made on first use and not deleted, so no combo is destroyed from here at process exit.
ControlRegistry<CQVRCombo>& combos() {
    static auto* r = new ControlRegistry<CQVRCombo>;
    return *r;
}

}  // namespace

extern "C" {

HRESULT qvrComboCreate(const RECT* rect, HWND parent, HWND* out, UINT id) {
    plat::ui::ResourceModule::Scope scope(&qvrResourceModule());
    return combos().create(rect, out, [&](CQVRCombo& c, const RECT& r) { return c.create(r, parent, id); });
}

HRESULT qvrComboDestroy(HWND window) {
    plat::ui::ResourceModule::Scope scope(&qvrResourceModule());
    // The combo leaves the list first, so lookups made while its window is destroyed no longer
    // find it. The object is deleted at the end of this statement.
    if (std::unique_ptr<CQVRCombo> combo = combos().take(window))
        combo->destroyWindow();
    return 0;
}

HRESULT qvrComboDestroyAll() {
    plat::ui::ResourceModule::Scope scope(&qvrResourceModule());
    combos().takeAll();
    return 0;
}

int qvrComboAddString(HWND window, const char16_t* text) {
    CQVRCombo* combo = combos().find(window);
    // A null text is added as an empty item.
    return combo ? combo->addString(text ? std::u16string(text) : std::u16string()) : -1;
}

void qvrComboSetCurSel(HWND window, int index) {
    if (CQVRCombo* combo = combos().find(window))
        combo->setCurSel(index);
}

int qvrComboGetCurSel(HWND window) {
    CQVRCombo* combo = combos().find(window);
    return combo ? combo->curSel() : -1;
}

void qvrGetSelText(HWND window, char16_t* buffer, int capacity) {
    if (!buffer || capacity <= 0)
        return;
    // Ended at once, so the early return below leaves an empty text.
    buffer[0] = 0;
    CQVRCombo* combo = combos().find(window);
    if (!combo || combo->curSel() < 0)
        return;
    const std::u16string& text = combo->items()[static_cast<size_t>(combo->curSel())];
    // One place is kept for the closing zero: a capacity of 5 takes at most 4 characters, and a
    // longer text is cut.
    const size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
}

void qvrComboUnpopAll(HWND except) {
    plat::ui::ResourceModule::Scope scope(&qvrResourceModule());
    // A null exception closes every combo's list. It needs its own test, because a combo without a
    // window also has a null handle and would otherwise match it.
    for (const auto& combo : combos().all())
        if (combo->window() != except || except == nullptr)
            combo->closeList();
}

}  // extern "C"

size_t qvrComboCount() { return combos().size(); }
