#pragma once
// Libraries loaded by name at run time: "QVRUtil.dll" (or a device path ending
// in it) is the shared library libQVRUtil.so of the bin folder, the name
// compared without case. Exports are found by their extern "C" names.
//
// Tests may register an in-process stand-in for a library name: a table of
// symbols that load() then serves instead of a file.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

class Library {
public:
    Library() = default;
    ~Library();
    Library(Library&& other) noexcept;
    Library& operator=(Library&& other) noexcept;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Loads the library; nullopt with the last error kErrModNotFound when there
    // is no such library or it cannot be loaded.
    static std::optional<Library> load(std::u16string_view name);

    // The export's address; nullptr with the last error kErrProcNotFound.
    void* symbol(const char* name) const;
    template <typename Fn>
    Fn function(const char* name) const {
        return reinterpret_cast<Fn>(symbol(name));
    }

    bool isLoaded() const { return handle_ != nullptr || fake_ != nullptr; }
    // Unloads now (the destructor does the same).
    void release();

    using SymbolTable = std::map<std::string, void*>;
    // Tests: load(name) serves `symbols` instead of a file until cleared.
    static void registerFake(std::u16string name, SymbolTable symbols);
    // Only while no library served from a stand-in is still held.
    static void clearFakes();

    // The library file a name maps to; nullopt when there is none.
    static std::optional<std::filesystem::path> hostPathFor(std::u16string_view name);

private:
    void* handle_ = nullptr;
    const SymbolTable* fake_ = nullptr;
};

}  // namespace plat
