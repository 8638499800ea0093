#include "core/connection/OperatorPhoneCalls.h"

#include <optional>

#include "core/services/Log.h"
#include "platform/Error.h"
#include "platform/process/LibraryLoader.h"

namespace {

constexpr char16_t kZolModule[] = u"QVRZOL.dll";

using GetNetFn = LONG (*)(char16_t*, char16_t*);
using GetSimFn = LONG (*)(char16_t*);
using SetNetFn = LONG (*)(const char16_t*);

// Loads the module and finds the export; on failure *error gets the result
// the caller returns.
template <typename Fn>
Fn bind(std::optional<plat::Library>& module, const char* exportName, LONG* error)
{
    module = plat::Library::load(kZolModule);
    if (!module) {
        DWORD systemError = plat::lastError();
        GetLog()->LogPrintf(u"unable to load zol dll: %08lx", static_cast<unsigned long>(systemError));
        *error = LONG(systemError ? systemError : DWORD(-1));
        return nullptr;
    }
    Fn fn = module->function<Fn>(exportName);
    if (!fn) {
        GetLog()->LogPrintf(u"unable to load zol dll");
        *error = -1;
    }
    return fn;
}

// The text of a fixed buffer the module filled, up to its terminator.
std::u16string textOf(const char16_t* buffer, size_t capacity)
{
    size_t n = 0;
    while (n < capacity && buffer[n])
        ++n;
    return std::u16string(buffer, n);
}

}  // namespace

LONG ZolGetNet(std::u16string* numericCode, std::u16string* name)
{
    std::optional<plat::Library> module;
    LONG error = 0;
    auto getNet = bind<GetNetFn>(module, "getNet", &error);
    if (!getNet)
        return error;
    char16_t code[6] = {};
    char16_t longName[255] = {};
    LONG rc = getNet(code, longName);
    *numericCode = textOf(code, 6);
    *name = textOf(longName, 255);
    return rc;
}

LONG ZolGetSim(std::u16string* simCode)
{
    std::optional<plat::Library> module;
    LONG error = 0;
    auto getSim = bind<GetSimFn>(module, "getSIM", &error);
    if (!getSim)
        return error;
    char16_t sim[6] = {};
    LONG rc = getSim(sim);
    *simCode = textOf(sim, 6);
    return rc;
}

LONG ZolSetNet(const std::u16string& numericCode)
{
    std::optional<plat::Library> module;
    LONG error = 0;
    auto setNet = bind<SetNetFn>(module, "setNet", &error);
    if (!setNet)
        return error;
    return setNet(numericCode.c_str());
}
