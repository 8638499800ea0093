// Feeds arbitrary bytes to the Palm-format import as the connection database
// file: it must refuse or import, never read outside the file.

#include <cstddef>
#include <cstdint>

#include "core/database/CQVRDatabase.h"
#include "platform/fs/File.h"
#include "platform/ui/MessageBox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool silenced = [] {
        plat::ui::setMessageBoxResponder([](const plat::ui::MessageBoxRequest&) { return plat::ui::IDOK; });
        return true;
    }();
    (void)silenced;
    const char16_t* path = u"\\fuzz.pdb";
    if (!plat::writeWholeFile(path, data, size)) {
        return 0;
    }
    CQVRDatabase db;
    db.ResetDBsFromPDB(path);
    return 0;
}
