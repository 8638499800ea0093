#pragma once
// The Import / Export page's work, apart from the window: the export file's
// path in a chosen folder, importing an export file into the connection
// database (then reading the sheet's lists again) and exporting the
// database for a user level (after saving the sheet's lists).

#include <string>
#include <string_view>

#include "admin/AdminLists.h"

namespace admin {

inline constexpr const char16_t* kExportFileName = u"velmora_db.dat";

// The export file in a folder given as the Browse File dialog returns it
// (ending with "\").
std::u16string ExportPathIn(std::u16string_view folder);

// Imports the file (a corporate export with the administrator's lists, or a
// plain one) and reloads `lists`; false when the file could not be imported,
// the lists then unchanged.
bool ImportDatabase(const std::u16string& path, AdminLists& lists);

// Saves `lists`, then writes the export file for the level with the
// overrides and the corporate sections; true when the file was written whole,
// false (and no file written) when the lists could not be saved.
bool ExportDatabase(const std::u16string& path, AdminLists& lists, int level);

}  // namespace admin
