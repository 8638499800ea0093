// Window classes: registering them and reading a window's class.

#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/Error.h"
#include "platform/text/WideText.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/WindowTarget.h"

namespace plat::ui {

using namespace detail;

// Keeps window classes in a shared table keyed by lower-cased name, so lookups ignore case while
// each record keeps the spelling it was registered with. Registering, removing and querying all
// hold the table's mutex; a window's class name is read through its resolved target instead.
ATOM registerClass(const WNDCLASS& windowClass) {
    if (!windowClass.lpszClassName || !windowClass.lpfnWndProc) {
        setLastError(kErrInvalidParameter);
        return 0;
    }
    auto record = std::make_shared<ClassRecord>();
    record->info = windowClass;
    record->name = windowClass.lpszClassName;
    // The caller's string may not outlive this call, so the stored info points at the record's own
    // copy.
    record->info.lpszClassName = record->name.c_str();
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto name = wideToLower(record->name);
    if (t.classes.count(name)) {
        setLastError(kErrClassAlreadyExists);
        return 0;
    }
    t.classes[name] = record;
    return static_cast<ATOM>(0xC000 + t.classes.size());
}

BOOL unregisterClass(std::u16string_view className) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    return t.classes.erase(wideToLower(className)) ? TRUE : FALSE;
}

BOOL getClassInfo(std::u16string_view className, WNDCLASS* out) {
    ensureStandardClasses();
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.classes.find(wideToLower(className));
    if (it == t.classes.end()) {
        setLastError(kErrClassNotFound);
        return FALSE;
    }
    // A null out makes this a plain existence test. The copied lpszClassName still points into the
    // record, so it is valid only while that record lives.
    if (out) {
        *out = it->second->info;
    }
    return TRUE;
}

std::u16string className(HWND window) {
    auto target = resolveWindow(window);
    return target ? target->className() : std::u16string();
}

int getClassName(HWND window, char16_t* buffer, int capacity) {
    auto name = className(window);
    if (!buffer || capacity <= 0 || name.empty()) {
        return 0;
    }
    copyToField(buffer, static_cast<size_t>(capacity), name);
    // Length without the terminator: a six-character name with capacity 4 returns 3.
    return static_cast<int>(std::min<size_t>(name.size(), static_cast<size_t>(capacity - 1)));
}

}  // namespace plat::ui
