// Finding a top-level window of this device by class or title.

#include "platform/ui/Window.h"

#include "platform/text/WideText.h"
#include "platform/ui/WindowDirectory.h"
#include "platform/ui/WindowTable.h"

namespace plat::ui {

using namespace detail;

HWND findLocalWindow(const char16_t* classNameText, const char16_t* title) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    for (HWND top : t.topLevel) {
        auto record = find(top);
        if (!record || record->destroying) {
            continue;
        }
        bool classMatches = !classNameText || wideEqualsNoCase(record->windowClass->name, classNameText);
        bool titleMatches = !title || wideEqualsNoCase(record->text, title);
        if (classMatches && titleMatches) {
            return top;
        }
    }
    return nullptr;
}

HWND findWindow(const char16_t* classNameText, const char16_t* title) {
    if (HWND local = findLocalWindow(classNameText, title)) {
        return local;
    }
    return WindowDirectory::findForeign(classNameText, title);
}

}  // namespace plat::ui
