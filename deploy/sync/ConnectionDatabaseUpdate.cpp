/*
 * Finds the folder of the module this code runs in, loads QVR_DLL from there and hands it the
 * database path. A library that cannot be loaded and a missing entry point both give FALSE, and
 * the log tells them apart.
 */
#include "deploy/sync/ConnectionDatabaseUpdate.h"

#include <optional>

#include "core/services/Log.h"
#include "platform/Error.h"
#include "platform/process/LibraryLoader.h"
#include "platform/process/ModulePath.h"

namespace {

using ResetDBsFromPDBFunction = BOOL (*)(const WCHAR* pdbPath);

}  // namespace

std::u16string ConnectionDatabaseUpdate::libraryPathBeside(const std::u16string& ownPath) {
    // "\Suite\sync.dll" gives "\Suite\QVR_DLL.dll"; a path without a backslash gives the bare file
    // name.
    size_t slash = ownPath.rfind(u'\\');
    std::u16string folder = slash == std::u16string::npos ? std::u16string() : ownPath.substr(0, slash + 1);
    return folder + u"QVR_DLL.dll";
}

BOOL ConnectionDatabaseUpdate::run(const std::u16string& pdbPath) {
    // The address of this very function identifies the module, even when another program has
    // loaded it.
    std::u16string ownPath = plat::modulePathContaining(reinterpret_cast<const void*>(&ConnectionDatabaseUpdate::run));
    GetLog()->LogPrintf(u"filename:%s", ownPath.c_str());
    std::u16string libraryPath = libraryPathBeside(ownPath);
    GetLog()->LogPrintf(u"dll: %s", libraryPath.c_str());
    std::optional<plat::Library> library = plat::Library::load(libraryPath);
    if (!library) {
        GetLog()->LogPrintf(u"unable to load QVR_DLL %08lx", plat::lastError());
        return FALSE;
    }
    BOOL result = FALSE;
    if (auto reset = library->function<ResetDBsFromPDBFunction>("ResetDBsFromPDB")) {
        result = reset(pdbPath.c_str());
        GetLog()->LogPrintf(u"after reset: %ld", result);
    } else {
        GetLog()->LogPrintf(u"entry point missing");
    }
    return result;
}
