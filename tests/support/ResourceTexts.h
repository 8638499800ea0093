#pragma once
// The texts a user reads in a module's dialogs and menus, for the tests of
// the language copies.

#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/Window.h"

namespace velmora::test {

// The caption and then every control text of dialog `id` of `instance`,
// made without an owner and with a procedure that answers nothing, then
// destroyed; empty when the dialog cannot be made. On the UI thread.
inline std::vector<std::u16string> dialogTexts(HINSTANCE instance, UINT id) {
    std::vector<std::u16string> texts;
    HWND dialog = plat::ui::createDialogParam(
        instance, int(id), nullptr, [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; }, 0);
    if (!dialog)
        return texts;
    texts.push_back(plat::ui::windowText(dialog));
    for (HWND child = plat::ui::getWindow(dialog, plat::ui::GW_CHILD); child;
         child = plat::ui::getWindow(child, plat::ui::GW_HWNDNEXT))
        texts.push_back(plat::ui::windowText(child));
    plat::ui::destroyWindow(dialog);
    return texts;
}

// Appends the text of every menu item to `texts`, each popup's items after
// the popup's own text; separators have none.
inline void menuTexts(const std::vector<plat::ui::MenuItemTemplate>& items, std::vector<std::u16string>* texts) {
    for (const plat::ui::MenuItemTemplate& item : items) {
        if (item.text)
            texts->push_back(item.text);
        menuTexts(item.popup, texts);
    }
}

}  // namespace velmora::test
