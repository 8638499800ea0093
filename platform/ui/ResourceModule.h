#pragma once
// Resources of a deliverable (strings, dialog templates, menus, bitmaps,
// accelerators, raw data), compiled into C++ tables and registered by name.
//
// Ids are the final ids: a deliverable that offsets its ids per language
// keeps every language copy in its tables under its own id, and asks
// hasString / hasDialog whether a copy exists before it falls back.
// A module's handle (HINSTANCE) is what the window and dialog functions take.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowTypes.h"

namespace plat::gdi {
class Surface;
}

namespace plat::ui {

// One entry of a menu template: a command, a separator (text nullptr, id 0)
// or a popup with its own entries. Flags are MF_GRAYED, MF_CHECKED, ...
struct MenuItemTemplate {
    const char16_t* text = nullptr;
    UINT id = 0;
    UINT flags = 0;
    std::vector<MenuItemTemplate> popup;
};

struct MenuTemplate {
    std::vector<MenuItemTemplate> items;
};

class ResourceModule {
public:
    explicit ResourceModule(std::u16string name);
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;

    const std::u16string& name() const { return name_; }
    HINSTANCE instance() const { return reinterpret_cast<HINSTANCE>(const_cast<ResourceModule*>(this)); }

    // Filling the tables (at start-up, before the module is used).
    ResourceModule& addStrings(std::initializer_list<std::pair<UINT, const char16_t*>> strings);
    ResourceModule& addDialog(const DialogTemplate& dialog);  // keyed by dialog.id
    ResourceModule& addMenu(UINT id, MenuTemplate menu);
    ResourceModule& addBitmap(UINT id, std::vector<uint8_t> bmpFile);
    // A bitmap that the deliverable draws itself: made the first time it is
    // asked for (so start-up does not pay for pictures it does not show),
    // then kept. `make` gives the BMP file and may be called on any thread.
    using BitmapMaker = std::function<std::vector<uint8_t>()>;
    ResourceModule& addBitmap(UINT id, BitmapMaker make);
    // A bitmap that the deliverable draws itself as a surface: made the first
    // time it is asked for, then kept; bitmapSurface() copies its pixels,
    // bitmap() gives it as a BMP file (encoded once). `make` may be called on
    // any thread and gives nullptr when it cannot draw.
    using PictureMaker = std::function<std::shared_ptr<gdi::Surface>()>;
    ResourceModule& addPicture(UINT id, PictureMaker make);
    ResourceModule& addAccelerators(UINT id, std::vector<ACCEL> table);
    // Raw data by type and id (custom types, RCDATA).
    ResourceModule& addData(UINT type, UINT id, std::vector<uint8_t> data);
    // Raw data by type and name.
    ResourceModule& addNamedData(UINT type, std::u16string name, std::vector<uint8_t> data);

    // Strings, dialogs and menus that the deliverable makes itself (copies of
    // its tables in other languages, which a run seldom shows): `make` is
    // called once, the first time a string, dialog or menu with an id in
    // [firstId, lastId] is asked for that the module does not hold yet (or
    // when every dialog id is asked for), and adds its entries through the
    // module's add functions. It runs on the asking thread with the tables
    // locked, and may look up the module's other entries meanwhile; lookups
    // on other threads wait until it is done. Entries that exist are never
    // replaced by it.
    using TableMaker = std::function<void(ResourceModule&)>;
    ResourceModule& addTablesOnDemand(UINT firstId, UINT lastId, TableMaker make);

    // Strings can come from elsewhere (a deliverable's own string table): the
    // source answers for an id, nullopt when it has none; the module's own
    // strings are asked first.
    using StringSource = std::function<std::optional<std::u16string>(UINT id)>;
    ResourceModule& setStringSource(StringSource source);

    bool hasString(UINT id) const { return string(id).has_value(); }
    bool hasDialog(UINT id) const { return dialog(id) != nullptr; }
    bool hasMenu(UINT id) const { return menu(id) != nullptr; }
    bool hasBitmap(UINT id) const;
    // nullopt / nullptr when missing.
    std::optional<std::u16string> string(UINT id) const;
    const DialogTemplate* dialog(UINT id) const;
    // The ids of every dialog template, in ascending order.
    std::vector<UINT> dialogIds() const;
    const MenuTemplate* menu(UINT id) const;
    // A bitmap made on demand is made here, once (any thread).
    const std::vector<uint8_t>* bitmap(UINT id) const;
    // A bitmap as a new surface that the caller owns (any thread): a
    // picture's pixels copied, or a BMP file decoded. nullptr when the module
    // has no such bitmap, or with the last error set when it cannot be
    // decoded or made.
    std::shared_ptr<gdi::Surface> bitmapSurface(UINT id) const;
    const std::vector<ACCEL>* accelerators(UINT id) const;
    const std::vector<uint8_t>* data(UINT type, UINT id) const;
    const std::vector<uint8_t>* namedData(UINT type, std::u16string_view name) const;

    // Registration by name ("QVR_DLL"), compared without case. The module
    // must live as long as it is registered.
    static void add(ResourceModule& module);
    static void remove(ResourceModule& module);
    static ResourceModule* find(std::u16string_view name);
    static ResourceModule* fromInstance(HINSTANCE instance);

    // The module whose resources the calling thread uses by default (the
    // framework's module state); the first registered module until switched.
    static ResourceModule* current();
    // Switches the calling thread's current module for a scope.
    class Scope {
    public:
        explicit Scope(ResourceModule* module);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ResourceModule* previous_;
    };

private:
    struct TablesOnDemand {
        UINT firstId;
        UINT lastId;
        TableMaker make;  // empty once called
    };
    // Calls the makers whose ids hold `id` (every maker for nullopt); the
    // caller holds tablesMutex_.
    void makeTablesFor(std::optional<UINT> id) const;
    // The picture `id`, made if it was not yet; nullptr when the module has
    // none or it cannot be made. The caller holds bitmapMutex_.
    gdi::Surface* picture(UINT id) const;
    // Drops whatever the module holds as bitmap `id`; the caller holds
    // bitmapMutex_.
    void forgetBitmap(UINT id);

    std::u16string name_;
    // Guards the strings, dialogs and menus (and the makers that add to them);
    // recursive, so that a maker may look up what the module holds.
    mutable std::recursive_mutex tablesMutex_;
    mutable std::vector<TablesOnDemand> tablesOnDemand_;
    std::map<UINT, std::u16string> strings_;
    StringSource stringSource_;
    std::map<UINT, DialogTemplate> dialogs_;
    std::map<UINT, MenuTemplate> menus_;
    // Guards the bitmaps: those made on demand join bitmaps_ (pictures_)
    // when first asked for; a picture asked for as a file joins bitmaps_ too.
    mutable std::mutex bitmapMutex_;
    mutable std::map<UINT, std::vector<uint8_t>> bitmaps_;
    std::map<UINT, BitmapMaker> bitmapMakers_;
    mutable std::map<UINT, std::shared_ptr<gdi::Surface>> pictures_;
    std::map<UINT, PictureMaker> pictureMakers_;
    std::map<UINT, std::vector<ACCEL>> accelerators_;
    std::map<std::pair<UINT, UINT>, std::vector<uint8_t>> data_;
    std::map<std::pair<UINT, std::u16string>, std::vector<uint8_t>> namedData_;
};

// Copies string `id` of the module (the current module for nullptr) into
// `buffer`, cut to capacity - 1 and terminated; returns the characters copied,
// 0 when the string does not exist.
int loadString(HINSTANCE instance, UINT id, char16_t* buffer, int capacity);
// The string itself; empty when it does not exist.
std::u16string loadString(HINSTANCE instance, UINT id);
HACCEL loadAccelerators(HINSTANCE instance, UINT id);

}  // namespace plat::ui
