/*
 * Resolves device library names to shared objects in the binaries' folder, or to symbol tables
 * registered in their place. A Library holds either a dlopen handle, which it owns and closes, or
 * a pointer to a registered table, which it only borrows. Registered tables are looked up first,
 * so they take precedence over a file of the same name. One mutex guards the registry and lookups
 * in its tables.
 */
#include "platform/process/LibraryLoader.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/Error.h"
#include "platform/process/BinFolder.h"
#include "platform/text/WideText.h"

namespace plat {

namespace {

std::mutex g_fakesMutex;

// Keyed by the lower-case base name without ".dll".
std::map<std::u16string, Library::SymbolTable>& fakes() {
    // Allocated once and never freed, so it remains usable while other static objects are being
    // destroyed.
    static auto* table = new std::map<std::u16string, Library::SymbolTable>();
    return *table;
}

// "\Windows\QVRUtil.dll" -> "qvrutil"
std::u16string baseName(std::u16string_view name) {
    size_t slash = name.find_last_of(u"\\/");
    if (slash != std::u16string_view::npos) {
        name = name.substr(slash + 1);
    }
    // A name that is just ".dll" is left whole, since stripping it would leave nothing.
    if (name.size() > 4 && wideEqualsNoCase(name.substr(name.size() - 4), u".dll")) {
        name.remove_suffix(4);
    }
    return wideToLower(name);
}

}  // namespace

Library::~Library() { release(); }

Library::Library(Library&& other) noexcept : handle_(other.handle_), fake_(other.fake_) {
    // The source must give up its handle, or both destructors would close it.
    other.handle_ = nullptr;
    other.fake_ = nullptr;
}

Library& Library::operator=(Library&& other) noexcept {
    if (this != &other) {
        release();
        handle_ = other.handle_;
        fake_ = other.fake_;
        other.handle_ = nullptr;
        other.fake_ = nullptr;
    }
    return *this;
}

std::optional<std::filesystem::path> Library::hostPathFor(std::u16string_view name) {
    std::u16string base = baseName(name);
    if (base.empty()) {
        return std::nullopt;
    }
    // "\Windows\QVRUtil.dll" is looked up as "libqvrutil.so", and the search ignores case, so
    // "libQVRUtil.so" matches too.
    return findInFolderNoCase(binFolder(), "lib" + wideToUtf8(base) + ".so");
}

std::optional<Library> Library::load(std::u16string_view name) {
    {
        std::lock_guard lock(g_fakesMutex);
        auto it = fakes().find(baseName(name));
        if (it != fakes().end()) {
            Library library;
            // Points into the map's node, which stays in place when other entries are added, so
            // the pointer is good for as long as this entry exists.
            library.fake_ = &it->second;
            return library;
        }
    }
    auto path = hostPathFor(name);
    if (!path) {
        setLastError(kErrModNotFound);
        return std::nullopt;
    }
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call, and RTLD_LOCAL keeps
    // the library's symbols from resolving references in libraries loaded afterwards.
    void* handle = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        setLastError(kErrModNotFound);
        return std::nullopt;
    }
    Library library;
    library.handle_ = handle;
    return library;
}

void* Library::symbol(const char* name) const {
    void* address = nullptr;
    if (fake_) {
        std::lock_guard lock(g_fakesMutex);
        auto it = fake_->find(name);
        address = it == fake_->end() ? nullptr : it->second;
    } else if (handle_ && name) {
        address = ::dlsym(handle_, name);
    }
    // A table entry registered with a null address is reported as not found too.
    if (!address) {
        setLastError(kErrProcNotFound);
    }
    return address;
}

// Clears both members, so releasing again does nothing.
void Library::release() {
    if (handle_) {
        ::dlclose(handle_);
        handle_ = nullptr;
    }
    fake_ = nullptr;
}

void Library::registerFake(std::u16string name, SymbolTable symbols) {
    std::lock_guard lock(g_fakesMutex);
    // Registering a name again replaces the contents of its entry in place, so a Library already
    // loaded from it sees the new symbols.
    fakes()[baseName(name)] = std::move(symbols);
}

void Library::clearFakes() {
    std::lock_guard lock(g_fakesMutex);
    fakes().clear();
}

}  // namespace plat
