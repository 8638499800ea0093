#pragma once
// Imports a received connection database through QVR_DLL's ResetDBsFromPDB,
// the library being loaded by name from the folder of the provider itself.

#include <string>

#include "platform/Types.h"

class ConnectionDatabaseUpdate {
public:
    // Returns TRUE when ResetDBsFromPDB ran and succeeded.
    static BOOL run(const std::u16string& pdbPath);

    // The library path: everything after the last "\" of the provider's own
    // path replaced by "QVR_DLL.dll".
    static std::u16string libraryPathBeside(const std::u16string& ownPath);
};
