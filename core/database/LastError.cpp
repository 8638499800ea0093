#include "core/database/LastError.h"

DWORD g_dwLastError = 0;
