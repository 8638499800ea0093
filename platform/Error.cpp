#include "platform/Error.h"

namespace plat {

namespace {
thread_local DWORD t_lastError = kErrSuccess;
}

DWORD lastError() { return t_lastError; }
void setLastError(DWORD code) { t_lastError = code; }

}  // namespace plat
