#pragma once
// Base ids of QVRWeb's strings. The base id holds the German text; the other
// languages' copies sit at the offsets LocalizedResourceId adds (English
// +10000, Spanish +20000, French +25000, Italian +30000).

#include "platform/Types.h"

namespace qvrweb {

enum BrowserString : UINT {
    IDS_FILE_OPEN_FAILED = 7169,       // "Unable to open file %s\n\n%s"
    IDS_FILE_MAP_FAILED = 7170,        // "Unable to map file %s\n\n%s"
    IDS_FILE_NOT_DROVIX = 7171,        // "File %s is not a valid QVRWeb drovix file."
    IDS_FILE_NOT_PAGE_FILE = 7172,     // "File %s is not a valid QVRWeb file."
    IDS_SYSTEM_OUT_OF_MEMORY = 8193,   // "Out of memory"
    IDS_SYSTEM_FILE_NOT_FOUND = 8194,  // "File not found"
    IDS_SYSTEM_PATH_NOT_FOUND = 8195,  // "Path not found"
    IDS_FILE_CAPTION = 9222,           // "File"
};

}  // namespace qvrweb
