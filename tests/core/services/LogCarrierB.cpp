// A library carrying its own copy of the log module.
#include "core/services/Log.h"

extern "C" __attribute__((visibility("default"))) void logCarrierB(const char16_t* text) {
    GetLog()->LogPrintf(u"%s", text);
}
