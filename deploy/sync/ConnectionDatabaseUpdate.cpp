#include "deploy/sync/ConnectionDatabaseUpdate.h"

#include "core/services/Log.h"
#include "platform/Error.h"
#include "platform/module/LibraryLoader.h"

namespace {

using ResetDBsFromPDBFunction = BOOL (*)(const WCHAR* pdbPath);

}  // namespace

std::u16string ConnectionDatabaseUpdate::libraryPathBeside(const std::u16string& ownPath) {
    size_t slash = ownPath.rfind(u'\\');
    std::u16string folder = slash == std::u16string::npos ? std::u16string() : ownPath.substr(0, slash + 1);
    return folder + u"QVR_DLL.dll";
}

BOOL ConnectionDatabaseUpdate::run(HMODULE self, const std::u16string& pdbPath) {
    std::u16string ownPath = plat::LibraryLoader::fileName(self);
    GetLog()->LogPrintf(u"filename:%s", ownPath.c_str());
    std::u16string libraryPath = libraryPathBeside(ownPath);
    GetLog()->LogPrintf(u"dll: %s", libraryPath.c_str());
    HMODULE library = plat::LibraryLoader::load(libraryPath);
    if (!library) {
        GetLog()->LogPrintf(u"unable to load QVR_DLL %08lx", plat::lastError());
        return FALSE;
    }
    BOOL result = FALSE;
    auto reset = reinterpret_cast<ResetDBsFromPDBFunction>(plat::LibraryLoader::findSymbol(library, "ResetDBsFromPDB"));
    if (reset) {
        result = reset(pdbPath.c_str());
        GetLog()->LogPrintf(u"after reset: %ld", result);
    } else {
        GetLog()->LogPrintf(u"entry point missing");
    }
    plat::LibraryLoader::free(library);
    return result;
}
