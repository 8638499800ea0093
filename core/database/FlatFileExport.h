#pragma once
// Writes the connection database into an export file (FlatFileFormat.h):
// record sections 0-6, 7 (with overrides), 8, and in a corporate export the
// administrator's lists 9-11, the logo (9999), the VPN (1111), security (2222)
// and WINS (3333) settings and the user level (4444).

#include "platform/Types.h"

// 1 when the file was written whole; 0 (last error set) when the path is
// null, the file cannot be created or a write fails. The file is written
// under a temporary name beside the target and put in its place whole, so a
// failed export leaves the previous file as it was. All record kinds are read
// in one snapshot of the databases. Each
// section's count is the number of records it carries; a kind whose database
// cannot be opened has no section. Only exactly 1 turns on the overrides or
// the corporate sections.
extern "C" int MakeFlatFileFromDatabase(const WCHAR* path, int withOverrides, int corporate, DWORD userLevel);
