#pragma once
// What every standard control shares: its window procedure keeps a model
// (made at WM_NCCREATE, owned by the window) and tells its parent about
// changes through WM_COMMAND or WM_NOTIFY.

#include <cstdint>
#include <memory>

#include "platform/ui/Window.h"

namespace plat::ui {

// Sends WM_COMMAND (control id, code) with the control's handle to its parent.
void notifyParent(HWND control, WORD code);
// Sends WM_NOTIFY with the header filled in; returns the parent's answer.
LRESULT notifyParent(HWND control, NMHDR& header, UINT code);

// The window procedure of a control whose model is `Model`: Model(HWND,
// const CREATESTRUCT&) and LRESULT Model::handle(UINT, WPARAM, LPARAM).
template <typename Model>
LRESULT controlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        setWindowState(window, std::make_unique<Model>(window, *reinterpret_cast<const CREATESTRUCT*>(lParam)));
    }
    auto* model = windowStateAs<Model>(window);
    if (!model) {
        return defWindowProc(window, message, wParam, lParam);
    }
    return model->handle(message, wParam, lParam);
}

// The item index a control message carries in wParam (-1 stays -1).
inline int indexParam(WPARAM wParam) { return static_cast<int>(static_cast<intptr_t>(wParam)); }
// The text a control message carries in lParam; empty when lParam is null.
inline const char16_t* textParam(LPARAM lParam) {
    const auto* text = reinterpret_cast<const char16_t*>(lParam);
    return text ? text : u"";
}

// Registers the classes of the standard controls and dialogs once per process.
void ensureStandardClasses();

}  // namespace plat::ui
