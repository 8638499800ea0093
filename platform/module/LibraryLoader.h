#pragma once
// Libraries of the suite loaded by name at run time.
//
// "Name.dll" (also as a device path such as "\Program Files\Velmora\Name.dll",
// whose folder is not looked at) is the shared library libName.so of the
// build's bin folder ($VELMORA_BIN_DIR, else the folder of the running
// executable), the name compared without case. Symbols are the library's
// extern "C" names. Loads are counted per library: the first load calls the
// library's exported DllMain(module, DLL_PROCESS_ATTACH, nullptr) when it has
// one, the matching last free calls it with DLL_PROCESS_DETACH.
//
// Tests may register an in-process stand-in with its own table of symbols
// under a library name; loading that name then gives the stand-in.

#include <map>
#include <string>
#include <string_view>

#include "platform/Types.h"
#include "platform/ui/WindowTypes.h"

namespace plat {

inline constexpr DWORD kErrModuleNotFound = 126;
inline constexpr DWORD kErrProcNotFound = 127;

inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;

using DllEntryPoint = BOOL (*)(HINSTANCE module, DWORD reason, void* reserved);

class LibraryLoader {
public:
    // The library's handle; nullptr with kErrModuleNotFound (or the loader's
    // failure) as the last error.
    static HMODULE load(std::u16string_view name);
    // An exported symbol; nullptr with kErrProcNotFound when there is none.
    static void* findSymbol(HMODULE module, const char* name);
    // Drops one load; FALSE with kErrInvalidHandle for a handle that is not loaded.
    static BOOL free(HMODULE module);
    // Device path of a loaded library: the running program's folder and
    // "Name.dll". For nullptr, the running program's own path.
    static std::u16string fileName(HMODULE module);

    using SymbolTable = std::map<std::string, void*>;
    static void registerFake(std::u16string name, SymbolTable symbols);
    static void clearFakes();
};

}  // namespace plat
