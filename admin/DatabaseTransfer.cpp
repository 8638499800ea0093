/*
 * Moves the connection database to and from a flat file and keeps the sheet's lists in step: an
 * import reads them again afterwards, an export saves them beforehand.
 */
#include "admin/DatabaseTransfer.h"

#include "admin/FolderBrowser.h"
#include "core/database/FlatFileExport.h"
#include "core/database/FlatFileImport.h"

namespace admin {

namespace {
constexpr LONG kPlainExport = -1;
}

std::u16string ExportPathIn(std::u16string_view folder) { return FolderBrowser::fileResult(folder, kExportFileName); }

bool ImportDatabase(const std::u16string& path, AdminLists& lists) {
    // Stays -1 unless the call stores another type; -1 passes 0 as the importer's last argument.
    LONG type = kPlainExport;
    GetImportingDBType(path.c_str(), &type);
    if (MakeDatabaseFromFlatFile(path.c_str(), 1, type != kPlainExport ? 1 : 0) != 1) {
        return false;
    }
    lists.load();
    return true;
}

bool ExportDatabase(const std::u16string& path, AdminLists& lists, int level) {
    // A file of lists other than the ones shown would be a wrong export.
    if (!lists.save()) {
        return false;
    }
    return MakeFlatFileFromDatabase(path.c_str(), 1, 1, levelNumber(level)) == 1;
}

}  // namespace admin
