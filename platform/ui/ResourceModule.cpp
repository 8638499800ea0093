/*
 * Holds the resources of program modules by id, and keeps a process-wide list through which an
 * instance handle or a name leads to its module. Lookups answer from maps that the add methods
 * fill, and where an entry is absent, strings, dialogs and menus can still come from makers
 * registered for an id range. Bitmaps are likewise produced on first request and then kept.
 * tablesMutex_ guards the string, dialog and menu tables, bitmapMutex_ the bitmap ones and g_mutex
 * the module list. The loadString and loadAccelerators functions at the end find the module first
 * and then ask it.
 */
#include "platform/ui/ResourceModule.h"

#include <algorithm>

#include "platform/Error.h"
#include "platform/gdi/BmpEncoder.h"
#include "platform/gdi/DibBitmap.h"
#include "platform/gdi/Surface.h"
#include "platform/text/WideText.h"

namespace plat::ui {

namespace {
// Guards the module list only. It is not recursive, so code holding it must not call add, remove,
// find, fromInstance or current.
std::mutex g_mutex;
std::vector<ResourceModule*>& modules() {
    // Allocated once and never freed, so the list still exists when static objects are destroyed
    // at exit.
    static auto* list = new std::vector<ResourceModule*>();
    return *list;
}
// The module set by the innermost Scope on this thread, or null outside one.
thread_local ResourceModule* t_current = nullptr;
}  // namespace

ResourceModule::ResourceModule(std::u16string name) : name_(std::move(name)) {}

ResourceModule& ResourceModule::addStrings(std::initializer_list<std::pair<UINT, const char16_t*>> strings) {
    std::lock_guard lock(tablesMutex_);
    for (const auto& [id, text] : strings) {
        // A null text is stored as an empty string, so string() finds an entry and does not go on
        // to the string source.
        strings_[id] = text ? text : u"";
    }
    return *this;
}

ResourceModule& ResourceModule::addDialog(const DialogTemplate& dialog) {
    std::lock_guard lock(tablesMutex_);
    dialogs_[static_cast<UINT>(dialog.id)] = dialog;
    return *this;
}

ResourceModule& ResourceModule::addMenu(UINT id, MenuTemplate menu) {
    std::lock_guard lock(tablesMutex_);
    menus_[id] = std::move(menu);
    return *this;
}

ResourceModule& ResourceModule::addBitmap(UINT id, std::vector<uint8_t> bmpFile) {
    std::lock_guard lock(bitmapMutex_);
    // Drops whatever the id had before, since bitmap() tries file, maker and picture in turn and
    // an old entry could hide the new one.
    forgetBitmap(id);
    bitmaps_[id] = std::move(bmpFile);
    return *this;
}

ResourceModule& ResourceModule::addBitmap(UINT id, BitmapMaker make) {
    std::lock_guard lock(bitmapMutex_);
    forgetBitmap(id);
    bitmapMakers_[id] = std::move(make);
    return *this;
}

ResourceModule& ResourceModule::addPicture(UINT id, PictureMaker make) {
    std::lock_guard lock(bitmapMutex_);
    forgetBitmap(id);
    pictureMakers_[id] = std::move(make);
    return *this;
}

// The caller holds bitmapMutex_. Erasing also ends the life of a file that bitmap() handed out for
// this id, so that pointer must no longer be in use.
void ResourceModule::forgetBitmap(UINT id) {
    bitmaps_.erase(id);
    bitmapMakers_.erase(id);
    pictures_.erase(id);
    pictureMakers_.erase(id);
}

bool ResourceModule::hasBitmap(UINT id) const {
    std::lock_guard lock(bitmapMutex_);
    // Tells only that something is registered; no maker runs. A picture maker may still give
    // nothing later, and bitmap() then returns null.
    return bitmaps_.count(id) != 0 || bitmapMakers_.count(id) != 0 || pictureMakers_.count(id) != 0;
}

ResourceModule& ResourceModule::addAccelerators(UINT id, std::vector<ACCEL> table) {
    accelerators_[id] = std::move(table);
    return *this;
}

ResourceModule& ResourceModule::addData(UINT type, UINT id, std::vector<uint8_t> data) {
    data_[{type, id}] = std::move(data);
    return *this;
}

ResourceModule& ResourceModule::addNamedData(UINT type, std::u16string name, std::vector<uint8_t> data) {
    // The name is lowered here and again in namedData, which makes the lookup ignore case.
    namedData_[{type, wideToLower(name)}] = std::move(data);
    return *this;
}

ResourceModule& ResourceModule::addTablesOnDemand(UINT firstId, UINT lastId, TableMaker make) {
    std::lock_guard lock(tablesMutex_);
    tablesOnDemand_.push_back(TablesOnDemand{firstId, lastId, std::move(make)});
    return *this;
}

// Runs the makers whose range holds the id, both ends included, or every remaining maker when id
// is empty. For a range of 100 to 199, id 199 runs the maker and 200 does not. The caller holds
// tablesMutex_, and a maker's add calls lock it again on the same thread, so that mutex has to be
// recursive.
void ResourceModule::makeTablesFor(std::optional<UINT> id) const {
    // By index, and each maker taken out before it runs: a maker may add
    // makers, and its own lookups must not call it again.
    for (size_t i = 0; i < tablesOnDemand_.size(); ++i) {
        TablesOnDemand& entry = tablesOnDemand_[i];
        if (!entry.make || (id && (*id < entry.firstId || *id > entry.lastId))) {
            continue;
        }
        // The local copy stays alive if the maker adds another one and the vector moves its
        // entries. After the call, entry may dangle and must not be used.
        TableMaker make = std::move(entry.make);
        // An empty maker marks an entry that has already run. A moved-from object need not be
        // empty, so it is cleared here.
        entry.make = nullptr;
        make(const_cast<ResourceModule&>(*this));
    }
}

ResourceModule& ResourceModule::setStringSource(StringSource source) {
    std::lock_guard lock(tablesMutex_);
    stringSource_ = std::move(source);
    return *this;
}

std::optional<std::u16string> ResourceModule::string(UINT id) const {
    {
        // The lock ends with this block, so the string source below runs without it.
        std::lock_guard lock(tablesMutex_);
        auto it = strings_.find(id);
        if (it == strings_.end() && !tablesOnDemand_.empty()) {
            makeTablesFor(id);
            it = strings_.find(id);
        }
        if (it != strings_.end()) {
            return it->second;
        }
    }
    // The source is set at start-up, before the module is used.
    if (stringSource_) {
        return stringSource_(id);
    }
    return std::nullopt;
}

// Entries of a map stay where they are and are never removed, so a dialog or
// menu can be handed out after the lock is released.
const DialogTemplate* ResourceModule::dialog(UINT id) const {
    std::lock_guard lock(tablesMutex_);
    auto it = dialogs_.find(id);
    if (it == dialogs_.end() && !tablesOnDemand_.empty()) {
        makeTablesFor(id);
        it = dialogs_.find(id);
    }
    return it == dialogs_.end() ? nullptr : &it->second;
}

std::vector<UINT> ResourceModule::dialogIds() const {
    std::lock_guard lock(tablesMutex_);
    // Without this, the ids of dialogs whose makers have not run yet would be left out.
    makeTablesFor(std::nullopt);
    std::vector<UINT> ids;
    ids.reserve(dialogs_.size());
    for (const auto& entry : dialogs_) {
        ids.push_back(entry.first);
    }
    return ids;
}

const MenuTemplate* ResourceModule::menu(UINT id) const {
    std::lock_guard lock(tablesMutex_);
    auto it = menus_.find(id);
    if (it == menus_.end() && !tablesOnDemand_.empty()) {
        makeTablesFor(id);
        it = menus_.find(id);
    }
    return it == menus_.end() ? nullptr : &it->second;
}

const std::vector<uint8_t>* ResourceModule::bitmap(UINT id) const {
    std::lock_guard lock(bitmapMutex_);
    if (auto it = bitmaps_.find(id); it != bitmaps_.end()) {
        return &it->second;
    }
    auto maker = bitmapMakers_.find(id);
    if (maker != bitmapMakers_.end()) {
        // Entries of a map stay where they are, so the file can be handed out
        // after the lock is released; made files are never replaced.
        return &bitmaps_.emplace(id, maker->second()).first->second;
    }
    gdi::Surface* drawn = picture(id);
    // Encodes the picture on the first request and keeps the file, so later calls stop at the
    // first lookup. A picture that could not be drawn is not stored, and the next call tries
    // again.
    return drawn ? &bitmaps_.emplace(id, gdi::encodeBmpFile(*drawn)).first->second : nullptr;
}

// Expects the caller to hold bitmapMutex_, as bitmap() and bitmapSurface() do. The surface stays
// owned by pictures_.
gdi::Surface* ResourceModule::picture(UINT id) const {
    if (auto it = pictures_.find(id); it != pictures_.end()) {
        return it->second.get();
    }
    auto maker = pictureMakers_.find(id);
    if (maker == pictureMakers_.end()) {
        return nullptr;
    }
    std::shared_ptr<gdi::Surface> drawn = maker->second();
    if (!drawn) {
        return nullptr;
    }
    // Finishes pending drawing before the pixels are read directly through row().
    drawn->flushCairo();
    return pictures_.emplace(id, std::move(drawn)).first->second.get();
}

std::shared_ptr<gdi::Surface> ResourceModule::bitmapSurface(UINT id) const {
    {
        std::lock_guard lock(bitmapMutex_);
        if (pictureMakers_.count(id) != 0) {
            const gdi::Surface* drawn = picture(id);
            if (!drawn) {
                return nullptr;
            }
            // The caller gets a surface of its own, so drawing on it does not change the kept
            // picture.
            auto copy = gdi::Surface::create(drawn->width(), drawn->height());
            if (!copy) {
                return nullptr;
            }
            // The same pixels as the picture's BMP file would give.
            for (int y = 0; y < drawn->height(); ++y) {
                const uint32_t* in = drawn->row(y);
                uint32_t* out = copy->row(y);
                for (int x = 0; x < drawn->width(); ++x)
                    out[x] = in[x] & 0xFFFFFF;
            }
            return copy;
        }
    }
    // Reached only after the block above has released the mutex, as bitmap() takes it itself.
    const std::vector<uint8_t>* file = bitmap(id);
    return file ? gdi::createBitmapFromBmpFile(*file) : nullptr;
}

const std::vector<ACCEL>* ResourceModule::accelerators(UINT id) const {
    auto it = accelerators_.find(id);
    return it == accelerators_.end() ? nullptr : &it->second;
}

const std::vector<uint8_t>* ResourceModule::data(UINT type, UINT id) const {
    auto it = data_.find({type, id});
    return it == data_.end() ? nullptr : &it->second;
}

const std::vector<uint8_t>* ResourceModule::namedData(UINT type, std::u16string_view name) const {
    auto it = namedData_.find({type, wideToLower(name)});
    return it == namedData_.end() ? nullptr : &it->second;
}

void ResourceModule::add(ResourceModule& module) {
    std::lock_guard lock(g_mutex);
    auto& list = modules();
    // Adding a module twice leaves one entry. The list holds plain pointers, so a module must be
    // removed before it is destroyed.
    if (std::find(list.begin(), list.end(), &module) == list.end()) {
        list.push_back(&module);
    }
}

void ResourceModule::remove(ResourceModule& module) {
    std::lock_guard lock(g_mutex);
    auto& list = modules();
    list.erase(std::remove(list.begin(), list.end(), &module), list.end());
}

ResourceModule* ResourceModule::find(std::u16string_view name) {
    std::lock_guard lock(g_mutex);
    for (auto* module : modules()) {
        if (wideEqualsNoCase(module->name(), name)) {
            return module;
        }
    }
    return nullptr;
}

ResourceModule* ResourceModule::fromInstance(HINSTANCE instance) {
    if (!instance) {
        // Must come before the lock below, because current() may take g_mutex too.
        return current();
    }
    std::lock_guard lock(g_mutex);
    for (auto* module : modules()) {
        if (module->instance() == instance) {
            return module;
        }
    }
    return nullptr;
}

ResourceModule* ResourceModule::current() {
    if (t_current) {
        return t_current;
    }
    std::lock_guard lock(g_mutex);
    // Outside a Scope, the module added first serves as the default.
    return modules().empty() ? nullptr : modules().front();
}

// Remembers the module that was current, so scopes can nest. They must end in reverse order on the
// thread that opened them, or the wrong module is restored.
ResourceModule::Scope::Scope(ResourceModule* module) : previous_(t_current) { t_current = module; }
ResourceModule::Scope::~Scope() { t_current = previous_; }

int loadString(HINSTANCE instance, UINT id, char16_t* buffer, int capacity) {
    if (!buffer || capacity <= 0) {
        return 0;
    }
    std::u16string text = loadString(instance, id);
    copyToField(buffer, static_cast<size_t>(capacity), text);
    // The count leaves out the terminator: a text of 10 characters with capacity 8 gives 7.
    return static_cast<int>(std::min<size_t>(text.size(), static_cast<size_t>(capacity - 1)));
}

std::u16string loadString(HINSTANCE instance, UINT id) {
    const ResourceModule* module = ResourceModule::fromInstance(instance);
    // An unknown module or id gives an empty string, which looks the same as a string stored
    // empty.
    return module ? module->string(id).value_or(std::u16string()) : std::u16string();
}

HACCEL loadAccelerators(HINSTANCE instance, UINT id) {
    const ResourceModule* module = ResourceModule::fromInstance(instance);
    const auto* table = module ? module->accelerators(id) : nullptr;
    // Null when the module or the table is not found.
    return table ? createAcceleratorTable(table->data(), static_cast<int>(table->size())) : nullptr;
}

}  // namespace plat::ui
