#include "platform/module/LibraryLoader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/Error.h"
#include "platform/process/Process.h"
#include "platform/text/WideText.h"

namespace plat {

namespace {

struct LoadedLibrary {
    std::u16string fileName;  // "QVR_DLL.dll"
    void* handle = nullptr;   // dlopen's handle; null for a stand-in
    LibraryLoader::SymbolTable fakeSymbols;
    int loads = 0;
};

struct LoaderState {
    std::recursive_mutex mutex;
    std::map<std::u16string, std::unique_ptr<LoadedLibrary>> loaded;  // by lower-case base name
    std::map<std::u16string, LibraryLoader::SymbolTable> fakes;        // by lower-case base name
};

LoaderState& state() {
    static LoaderState* s = new LoaderState;  // outlives libraries freed at exit
    return *s;
}

std::filesystem::path binFolder() {
    if (const char* dir = std::getenv("VELMORA_BIN_DIR"); dir && *dir) {
        return dir;
    }
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : self.parent_path();
}

// "\Program Files\Velmora\QVR_DLL.dll" -> "QVR_DLL"
std::u16string baseName(std::u16string_view name) {
    size_t slash = name.find_last_of(u"\\/");
    if (slash != std::u16string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    if (name.size() > 4 && wideEqualsNoCase(name.substr(name.size() - 4), u".dll")) {
        name.remove_suffix(4);
    }
    return std::u16string(name);
}

// The host file libName.so of the bin folder, the name compared without case.
std::optional<std::filesystem::path> hostLibraryFor(const std::u16string& base, std::u16string* spelled) {
    std::u16string wanted = u"lib" + base + u".so";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(binFolder(), ec)) {
        std::u16string name = utf8ToWide(entry.path().filename().string());
        if (wideEqualsNoCase(name, wanted)) {
            *spelled = name.substr(3, name.size() - 6);
            return entry.path();
        }
    }
    return std::nullopt;
}

LoadedLibrary* entryOf(HMODULE module) {
    auto* wanted = reinterpret_cast<LoadedLibrary*>(module);
    for (auto& [key, library] : state().loaded) {
        if (library.get() == wanted) {
            return library.get();
        }
    }
    return nullptr;
}

void* symbolOf(const LoadedLibrary& library, const char* name) {
    if (!library.handle) {
        auto found = library.fakeSymbols.find(name);
        return found == library.fakeSymbols.end() ? nullptr : found->second;
    }
    return dlsym(library.handle, name);
}

void callEntryPoint(LoadedLibrary& library, DWORD reason) {
    if (auto entry = reinterpret_cast<DllEntryPoint>(symbolOf(library, "DllMain"))) {
        entry(reinterpret_cast<HINSTANCE>(&library), reason, nullptr);
    }
}

}  // namespace

HMODULE LibraryLoader::load(std::u16string_view name) {
    LoaderState& s = state();
    std::lock_guard lock(s.mutex);
    std::u16string base = baseName(name);
    std::u16string key = wideToLower(base);
    if (base.empty()) {
        setLastError(kErrModuleNotFound);
        return nullptr;
    }
    if (auto found = s.loaded.find(key); found != s.loaded.end()) {
        ++found->second->loads;
        return reinterpret_cast<HMODULE>(found->second.get());
    }
    auto library = std::make_unique<LoadedLibrary>();
    if (auto fake = s.fakes.find(key); fake != s.fakes.end()) {
        library->fileName = base + u".dll";
        library->fakeSymbols = fake->second;
    } else {
        std::u16string spelled;
        auto host = hostLibraryFor(base, &spelled);
        if (!host) {
            setLastError(kErrModuleNotFound);
            return nullptr;
        }
        library->handle = dlopen(host->c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library->handle) {
            setLastError(kErrModuleNotFound);
            return nullptr;
        }
        library->fileName = spelled + u".dll";
    }
    library->loads = 1;
    LoadedLibrary& made = *library;
    s.loaded.emplace(key, std::move(library));
    callEntryPoint(made, DLL_PROCESS_ATTACH);
    return reinterpret_cast<HMODULE>(&made);
}

void* LibraryLoader::findSymbol(HMODULE module, const char* name) {
    LoaderState& s = state();
    std::lock_guard lock(s.mutex);
    LoadedLibrary* library = entryOf(module);
    if (!library) {
        setLastError(kErrInvalidHandle);
        return nullptr;
    }
    void* symbol = name ? symbolOf(*library, name) : nullptr;
    if (!symbol) {
        setLastError(kErrProcNotFound);
    }
    return symbol;
}

BOOL LibraryLoader::free(HMODULE module) {
    LoaderState& s = state();
    std::lock_guard lock(s.mutex);
    LoadedLibrary* library = entryOf(module);
    if (!library) {
        setLastError(kErrInvalidHandle);
        return FALSE;
    }
    if (--library->loads > 0) {
        return TRUE;
    }
    callEntryPoint(*library, DLL_PROCESS_DETACH);
    void* handle = library->handle;
    for (auto it = s.loaded.begin(); it != s.loaded.end(); ++it) {
        if (it->second.get() == library) {
            s.loaded.erase(it);
            break;
        }
    }
    if (handle) {
        dlclose(handle);
    }
    return TRUE;
}

std::u16string LibraryLoader::fileName(HMODULE module) {
    std::u16string program = executablePath();
    if (!module) {
        return program;
    }
    std::u16string name;
    {
        LoaderState& s = state();
        std::lock_guard lock(s.mutex);
        LoadedLibrary* library = entryOf(module);
        if (!library) {
            setLastError(kErrInvalidHandle);
            return {};
        }
        name = library->fileName;
    }
    size_t slash = program.find_last_of(u'\\');
    return (slash == std::u16string::npos ? std::u16string(u"\\") : program.substr(0, slash + 1)) + name;
}

void LibraryLoader::registerFake(std::u16string name, SymbolTable symbols) {
    LoaderState& s = state();
    std::lock_guard lock(s.mutex);
    s.fakes[wideToLower(baseName(name))] = std::move(symbols);
}

void LibraryLoader::clearFakes() {
    LoaderState& s = state();
    std::lock_guard lock(s.mutex);
    s.fakes.clear();
}

}  // namespace plat
