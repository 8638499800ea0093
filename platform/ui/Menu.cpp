/*
 * Keeps the menus of the process in one table and carries out the menu calls on them. A menu
 * handle is a key into that table, and a submenu is a menu of its own, referred to by handle from
 * the item that opens it. Most calls that name an item go through locate(), which finds it by
 * position or by command. Commands reach the owner window in two ways: trackPopupMenu() posts the
 * choice from a popup, while chooseMenuCommand() sends a command from a window's menu directly.
 * Both announce popups with WM_INITMENUPOPUP before they check the command's state.
 */
#include "platform/ui/Menu.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/ui/Automation.h"
#include "platform/ui/PopupMenuWindow.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/Window.h"

namespace plat::ui {

namespace {

// An item carries either a command id or a submenu, never both: makeItem() leaves the other at 0
// or null.
struct MenuItem {
    UINT id = 0;
    UINT flags = 0;
    std::u16string text;
    HMENU submenu = nullptr;
};

struct MenuRecord {
    bool popup = false;
    std::vector<MenuItem> items;
};

struct MenuTable {
    std::recursive_mutex mutex;
    std::unordered_map<uintptr_t, std::unique_ptr<MenuRecord>> menus;
    // Handles count up and are not reused, so the handle of a destroyed menu finds nothing instead
    // of another menu.
    uintptr_t next = 0x10000;
};

MenuTable& menus() {
    // Never deleted, so the table can still be used while static objects are destroyed at exit.
    static auto* table = new MenuTable();
    return *table;
}

// Kept per thread: lastPopupChoice() must be asked on the thread that ran trackPopupMenu(). 0
// means nothing was chosen.
thread_local UINT t_lastChoice = 0;

// Gives null for a handle not in the table. Otherwise the pointer holds until destroyMenu() erases
// the record.
MenuRecord* find(HMENU menu) {
    auto& t = menus();
    std::lock_guard lock(t.mutex);
    auto it = t.menus.find(reinterpret_cast<uintptr_t>(menu));
    return it == t.menus.end() ? nullptr : it->second.get();
}

HMENU make(bool popup) {
    auto& t = menus();
    std::lock_guard lock(t.mutex);
    auto record = std::make_unique<MenuRecord>();
    record->popup = popup;
    uintptr_t handle = t.next++;
    t.menus[handle] = std::move(record);
    return reinterpret_cast<HMENU>(handle);
}

// The item that `item` names (by command, searched in submenus too, or by
// position), with the menu that holds it.
MenuItem* locate(HMENU menu, UINT item, UINT flags, HMENU* holder = nullptr, size_t* index = nullptr) {
    MenuRecord* record = find(menu);
    if (!record) {
        return nullptr;
    }
    // A position counts only within this menu; submenus are searched for commands alone. The
    // returned pointer leads into the item vector, so adding or removing items makes it stale.
    if (flags & MF_BYPOSITION) {
        if (item >= record->items.size()) {
            return nullptr;
        }
        if (holder) {
            *holder = menu;
        }
        if (index) {
            *index = item;
        }
        return &record->items[item];
    }
    for (size_t i = 0; i < record->items.size(); ++i) {
        auto& entry = record->items[i];
        // Popups and separators are passed over because they have no command. A popup's id stays
        // 0, so a search for command 0 would otherwise stop at it.
        if (!(entry.flags & MF_POPUP) && entry.id == item && !(entry.flags & MF_SEPARATOR)) {
            if (holder) {
                *holder = menu;
            }
            if (index) {
                *index = i;
            }
            return &entry;
        }
        // The search goes depth first: a match inside an earlier item's submenu wins over a later
        // item of this menu.
        if (entry.submenu) {
            if (MenuItem* inner = locate(entry.submenu, item, flags, holder, index)) {
                return inner;
            }
        }
    }
    return nullptr;
}

MenuItem makeItem(UINT flags, UINT_PTR item, const char16_t* text) {
    MenuItem entry;
    // MF_BYPOSITION tells insertMenu() how to read its position and is no property of the item, so
    // it is not stored.
    entry.flags = flags & ~static_cast<UINT>(MF_BYPOSITION);
    if (flags & MF_POPUP) {
        entry.submenu = reinterpret_cast<HMENU>(item);
    } else {
        entry.id = static_cast<UINT>(item);
    }
    if (text && !(flags & MF_SEPARATOR)) {
        entry.text = text;
    }
    return entry;
}

void buildFrom(HMENU menu, const std::vector<MenuItemTemplate>& items) {
    for (const auto& item : items) {
        // The popup flag alone is enough, so a popup with no entries becomes an empty submenu. Of
        // the rest, an entry with neither text nor id becomes a separator.
        if (!item.popup.empty() || (item.flags & MF_POPUP)) {
            HMENU sub = createPopupMenu();
            buildFrom(sub, item.popup);
            appendMenu(menu, item.flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), item.text);
        } else if (!item.text && item.id == 0) {
            appendMenu(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            appendMenu(menu, item.flags, item.id, item.text);
        }
    }
}

// Sends WM_INITMENUPOPUP for every popup on the way down to `command`.
bool initPopupsTo(HWND owner, HMENU menu, UINT command) {
    MenuRecord* record = find(menu);
    if (!record) {
        return false;
    }
    for (size_t i = 0; i < record->items.size(); ++i) {
        HMENU sub = record->items[i].submenu;
        if (sub && findMenuItem(sub, command)) {
            // The owner hears of the outer popup before the inner one, with the popup's index in
            // its parent as lParam. For a command in the second item's submenu, that is 1.
            sendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), static_cast<LPARAM>(i));
            // The handler may have changed the menus, so `record` is not used again after the
            // message; the next level looks its menu up afresh.
            return initPopupsTo(owner, sub, command);
        }
    }
    // Looks for the command again at the last level, since a handler may have removed it on the
    // way.
    return locate(menu, command, MF_BYCOMMAND) != nullptr;
}

}  // namespace

HMENU createMenu() { return make(false); }
HMENU createPopupMenu() { return make(true); }

BOOL destroyMenu(HMENU menu) {
    std::vector<HMENU> submenus;
    {
        auto& t = menus();
        std::lock_guard lock(t.mutex);
        auto it = t.menus.find(reinterpret_cast<uintptr_t>(menu));
        if (it == t.menus.end()) {
            return FALSE;
        }
        for (auto& item : it->second->items) {
            if (item.submenu) {
                submenus.push_back(item.submenu);
            }
        }
        t.menus.erase(it);
    }
    // Submenus belong to the menu that holds them and go with it. This menu is already out of the
    // table, so a submenu leading back to it finds nothing and the recursion ends.
    for (HMENU sub : submenus) {
        destroyMenu(sub);
    }
    return TRUE;
}

bool isMenu(HMENU menu) { return find(menu) != nullptr; }

BOOL appendMenu(HMENU menu, UINT flags, UINT_PTR item, const char16_t* text) {
    MenuRecord* record = find(menu);
    if (!record) {
        return FALSE;
    }
    record->items.push_back(makeItem(flags, item, text));
    return TRUE;
}

BOOL insertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR item, const char16_t* text) {
    MenuRecord* record = find(menu);
    if (!record) {
        return FALSE;
    }
    // The end is the default place. A position past it is cut back, so 10 in a menu of three items
    // inserts at 3.
    size_t index = record->items.size();
    if (flags & MF_BYPOSITION) {
        index = std::min<size_t>(position, record->items.size());
    } else {
        HMENU holder = nullptr;
        size_t found = 0;
        // The new item goes before the named command only if that command is in this very menu.
        // One found in a submenu has an index that means nothing here, so the item goes to the
        // end.
        if (locate(menu, position, MF_BYCOMMAND, &holder, &found) && holder == menu) {
            index = found;
        }
    }
    record->items.insert(record->items.begin() + static_cast<long>(index), makeItem(flags, item, text));
    return TRUE;
}

// Takes the item out but leaves its submenu alive, unlike deleteMenu(). Whoever removes a popup
// item must keep the submenu's handle to reuse or destroy it.
BOOL removeMenu(HMENU menu, UINT item, UINT flags) {
    HMENU holder = nullptr;
    size_t index = 0;
    if (!locate(menu, item, flags, &holder, &index)) {
        return FALSE;
    }
    // The item may sit in a submenu, so it is erased from the menu that locate() reported, not
    // from `menu`.
    auto& items = find(holder)->items;
    items.erase(items.begin() + static_cast<long>(index));
    return TRUE;
}

BOOL deleteMenu(HMENU menu, UINT item, UINT flags) {
    HMENU holder = nullptr;
    size_t index = 0;
    MenuItem* entry = locate(menu, item, flags, &holder, &index);
    if (!entry) {
        return FALSE;
    }
    // Read before the erase, which leaves `entry` pointing at a removed or shifted item.
    HMENU sub = entry->submenu;
    auto& items = find(holder)->items;
    items.erase(items.begin() + static_cast<long>(index));
    if (sub) {
        destroyMenu(sub);
    }
    return TRUE;
}

UINT enableMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* entry = locate(menu, item, flags);
    if (!entry) {
        return kMenuItemNotFound;
    }
    UINT previous = entry->flags & (MF_GRAYED | MF_DISABLED);
    // Only the two enabling bits are replaced. A checked, grayed item given MF_ENABLED keeps its
    // check mark, and the call returns MF_GRAYED.
    entry->flags = (entry->flags & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

UINT checkMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* entry = locate(menu, item, flags);
    if (!entry) {
        return kMenuItemNotFound;
    }
    UINT previous = entry->flags & MF_CHECKED;
    entry->flags = (entry->flags & ~static_cast<UINT>(MF_CHECKED)) | (flags & MF_CHECKED);
    return previous;
}

UINT getMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItem* entry = locate(menu, item, flags);
    return entry ? entry->flags : kMenuItemNotFound;
}

int getMenuItemCount(HMENU menu) {
    MenuRecord* record = find(menu);
    return record ? static_cast<int>(record->items.size()) : -1;
}

UINT getMenuItemID(HMENU menu, int position) {
    MenuRecord* record = find(menu);
    if (!record || position < 0 || static_cast<size_t>(position) >= record->items.size()) {
        return kMenuItemNotFound;
    }
    const auto& entry = record->items[static_cast<size_t>(position)];
    // A popup has no command, so it answers like a position that does not exist.
    return entry.submenu ? kMenuItemNotFound : entry.id;
}

HMENU getSubMenu(HMENU menu, int position) {
    MenuRecord* record = find(menu);
    if (!record || position < 0 || static_cast<size_t>(position) >= record->items.size()) {
        return nullptr;
    }
    // Null for an ordinary item too, so null does not tell a bad position from an item without a
    // submenu.
    return record->items[static_cast<size_t>(position)].submenu;
}

std::u16string menuItemText(HMENU menu, UINT item, UINT flags) {
    MenuItem* entry = locate(menu, item, flags);
    return entry ? entry->text : std::u16string();
}

// Returns the menu that directly holds the command, which may be several levels below `menu`.
HMENU findMenuItem(HMENU menu, UINT command) {
    HMENU holder = nullptr;
    return locate(menu, command, MF_BYCOMMAND, &holder) ? holder : nullptr;
}

// The new menu is the caller's to destroy, and its submenus go with it. Null means that the module
// or the template was not found.
HMENU loadMenu(HINSTANCE instance, UINT id) {
    const ResourceModule* module = ResourceModule::fromInstance(instance);
    const MenuTemplate* menuTemplate = module ? module->menu(id) : nullptr;
    if (!menuTemplate) {
        return nullptr;
    }
    HMENU menu = createMenu();
    buildFrom(menu, menuTemplate->items);
    return menu;
}

BOOL trackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect) {
    (void)reserved;
    (void)rect;
    if (!isMenu(menu)) {
        return FALSE;
    }
    // Sent before the choice is made, so the owner can still add, gray or check items.
    if (!(flags & TPM_NONOTIFY) && owner) {
        sendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    }
    auto scripted = Automation::choosePopupCommand(menu);
    // A scripted choice takes the place of the popup window, which is then not shown. A popup
    // closed without a choice counts as 0.
    UINT choice = scripted ? *scripted : showPopupMenuWindow(menu, flags, x, y, owner).value_or(0);
    if (choice) {
        // A scripted choice may name a missing or disabled command, so it is checked like any
        // other and dropped to 0 if it can't be chosen.
        UINT state = getMenuState(menu, choice, MF_BYCOMMAND);
        if (state == kMenuItemNotFound || (state & (MF_GRAYED | MF_DISABLED))) {
            choice = 0;
        }
    }
    t_lastChoice = choice;
    // With TPM_RETURNCMD the result is the command itself and no WM_COMMAND is posted. Without it
    // the result only says whether something was chosen.
    if (flags & TPM_RETURNCMD) {
        return static_cast<BOOL>(choice);
    }
    if (choice && owner) {
        // Posted, not sent, so the owner handles the command from its message loop after this call
        // has returned.
        postMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(choice), 0), 0);
    }
    return choice ? TRUE : FALSE;
}

UINT lastPopupChoice() { return t_lastChoice; }

bool chooseMenuCommand(HWND window, UINT command) {
    HMENU menu = getMenu(window);
    if (!menu || !initPopupsTo(window, menu, command)) {
        return false;
    }
    // Read only after the popups were announced, because their handlers may have just grayed or
    // enabled the command.
    UINT state = getMenuState(menu, command, MF_BYCOMMAND);
    if (state == kMenuItemNotFound || (state & (MF_GRAYED | MF_DISABLED))) {
        return false;
    }
    // Sent directly, so the command has been handled by the time true is returned.
    sendMessage(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
    return true;
}

}  // namespace plat::ui
