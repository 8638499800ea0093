// Finding a top-level window of this device by class or title.

#include "platform/ui/Window.h"

#include "platform/text/WideText.h"
#include "platform/ui/WindowSearch.h"
#include "platform/ui/WindowTable.h"

namespace plat::ui {

using namespace detail;

// Searches the local list of top-level windows under the table mutex and, only when nothing there
// matches, has WindowSearch set up a foreign search, so a local match hides a foreign one.
HWND findLocalWindow(const char16_t* classNameText, const char16_t* title) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    for (HWND top : t.topLevel) {
        auto record = find(top);
        if (!record || record->destroying) {
            continue;
        }
        // A null class name or title sets no condition, so null for both returns the first listed
        // window that is not being destroyed.
        bool classMatches = !classNameText || wideEqualsNoCase(record->windowClass->name, classNameText);
        bool titleMatches = !title || wideEqualsNoCase(record->text, title);
        if (classMatches && titleMatches) {
            return top;
        }
    }
    return nullptr;
}

WindowSearch::WindowSearch(const char16_t* className, const char16_t* title)
    : local_(findLocalWindow(className, title)) {
    if (!local_) {
        foreign_.emplace(className, title);
    }
}

// foreign_ is filled whenever local_ is null, so it holds a search by the time it is needed here.
HWND WindowSearch::found() { return local_ ? local_ : foreign_->found(); }

HWND findWindow(const char16_t* classNameText, const char16_t* title) {
    return WindowSearch(classNameText, title).found();
}

}  // namespace plat::ui
