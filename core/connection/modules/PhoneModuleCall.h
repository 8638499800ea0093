#pragma once
// One call into QVRZOL, the module of the operator's PDA phone: the library is
// loaded by name for the call and freed right after it. A missing library or
// export fails the call; both are written to the log.

#include <optional>

#include "platform/Error.h"
#include "platform/Types.h"
#include "platform/process/LibraryLoader.h"

// The exports of QVRZOL as QVR_DLL binds them.
using ZolGetSimFn = LONG (*)(char16_t* sim);
using ZolGetNetFn = LONG (*)(char16_t* numericCode, char16_t* longName);
using ZolSetNetFn = LONG (*)(const char16_t* numericCode);
using ZolSetDeviceConfigFn = LONG (*)(DWORD unused, const char16_t* apn, BYTE* block);
using ZolGetDevConfigFn = LONG (*)();

struct PhoneModuleResult {
    // The export ran; `result` is what it returned.
    bool called = false;
    // Not called: the system error when the library could not be loaded, -1
    // when it lacks the export.
    LONG result = 0;
};

class PhoneModuleCall {
public:
    // Loads the module, runs `call` with the export and frees the module.
    template <typename Fn, typename Call>
    static PhoneModuleResult run(const char* exportName, Call call) {
        std::optional<plat::Library> module = load();
        if (!module)
            return {false, LONG(plat::lastError())};
        Fn function = module->function<Fn>(exportName);
        if (!function) {
            missingExport();
            return {false, -1};
        }
        return {true, call(function)};
    }

private:
    static std::optional<plat::Library> load();
    static void missingExport();
};
