// Relations between windows: parents, owners, children and siblings.

#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/ui/WindowDirectory.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/WindowTarget.h"

namespace plat::ui {

using namespace detail;

// A child window answers with its parent and a top-level window with its owner, if it has one. The
// result is nullptr when the window has neither, when the handle names no window, and when the
// target's links cannot be reached.
HWND getParent(HWND window) {
    auto target = resolveWindow(window);
    auto links = target ? target->links() : std::nullopt;
    if (!links) {
        return nullptr;
    }
    return links->parent ? links->parent : links->owner;
}

std::vector<HWND> childWindows(HWND parent) {
    auto target = resolveWindow(parent);
    return target ? target->children() : std::vector<HWND>();
}

// The order is copied under the table's lock, so a caller can walk the result without holding it.
// Windows may come, go or change places meanwhile.
std::vector<HWND> topLevelWindows() {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    return t.topLevel;
}

// This process's windows come first and the others follow as a block, so the result is not one
// front-to-back order for the whole device.
std::vector<HWND> deviceTopLevelWindows() {
    auto windows = topLevelWindows();
    auto theirs = WindowDirectory::foreignTopLevel();
    windows.insert(windows.end(), theirs.begin(), theirs.end());
    return windows;
}

HWND getWindow(HWND window, UINT relation) {
    auto target = resolveWindow(window);
    auto links = target ? target->links() : std::nullopt;
    if (!links) {
        return nullptr;
    }
    if (relation == GW_CHILD) {
        auto children = target->children();
        return children.empty() ? nullptr : children.front();
    }
    if (relation == GW_OWNER) {
        return links->owner;
    }
    // Children stand in creation order and top-level windows front first, so "next" means created
    // later for a child and further back for a top-level window.
    std::vector<HWND> siblings = links->parent ? childWindows(links->parent) : target->topLevelOfItsProcess();
    auto it = std::find(siblings.begin(), siblings.end(), window);
    // The list is a snapshot taken after the handle was resolved, so the window may be missing
    // from it. The cases below need a valid position in a list that isn't empty.
    if (siblings.empty() || it == siblings.end()) {
        return nullptr;
    }
    switch (relation) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    // Neighbours don't wrap round: in A, B, C the next of B is C, and the next of C is nullptr.
    case GW_HWNDNEXT: return it + 1 == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == siblings.begin() ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

HWND getDlgItem(HWND dialog, int id) {
    auto target = resolveWindow(dialog);
    return target ? target->childById(id) : nullptr;
}

// A result of 0 can mean a control whose id is 0 or a handle that names no window.
int getDlgCtrlID(HWND window) {
    auto target = resolveWindow(window);
    return target ? target->controlId() : 0;
}

}  // namespace plat::ui
