/*
 * Swaps the window procedure of edit fields for the shared one and remembers each previous
 * procedure so that it can be put back.
 */
#include "core/connection/dialogs/SubclassedEdits.h"

#include "core/services/EditContextMenu.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

void SubclassedEdits::attach(HWND dialog, std::initializer_list<int> ids) {
    for (int id : ids) {
        HWND edit = getDlgItem(dialog, id);
        if (!edit)
            continue;
        auto previous = reinterpret_cast<WNDPROC>(getWindowLong(edit, GWL_WNDPROC));
        // Skipping a field that already has the shared procedure keeps that procedure from being
        // recorded as its own predecessor.
        if (!previous || previous == &MyEditWndProc)
            continue;
        // Set before the swap, because the shared procedure may be called as soon as it is
        // installed.
        SetOldEditWndProc(previous);
        setWindowLong(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&MyEditWndProc));
        edits_.emplace_back(edit, previous);
    }
}

void SubclassedEdits::restore() {
    for (const auto& [edit, previous] : edits_) {
        // A field may already be destroyed when the destructor is what calls this.
        if (isWindow(edit))
            setWindowLong(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    }
    // Makes a second call, such as the destructor's after WM_DESTROY, do nothing.
    edits_.clear();
}
