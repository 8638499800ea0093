/*
 * Keeps one error code for each thread and turns codes into short English phrases. Nothing here
 * resets the stored code on success, so an old value stays until setLastError replaces it.
 * describeError works on the code it is given, not on the stored one.
 */
#include "platform/Error.h"

#include <cstdio>

namespace plat {

namespace {
thread_local DWORD t_lastError = kErrSuccess;
}

DWORD lastError() { return t_lastError; }
void setLastError(DWORD code) { t_lastError = code; }

std::string describeError(DWORD code) {
    switch (code) {
    case kErrSuccess: return "no error was reported";
    case kErrFileNotFound: return "the file is not there";
    case kErrPathNotFound: return "the folder is not there";
    case kErrAccessDenied: return "access is denied";
    case kErrNotEnoughMemory:
    case kErrOutOfMemory: return "there is not enough memory";
    case kErrInvalidData:
    case kErrBadFormat: return "the file is damaged or not of its kind";
    case kErrSharingViolation: return "another program is using it (the database is busy)";
    case kErrDiskFull: return "the disk is full";
    case kErrTimeout: return "it timed out (the database stayed busy)";
    case kErrAlreadyExists:
    case kErrFileExists: return "it already exists";
    case kErrInvalidParameter: return "an argument is not valid";
    default: break;
    }
    // Codes with no phrase, such as kErrKeyDeleted (1018), come out as "error 0x000003fa": 16
    // characters and the terminator, within the 32.
    char text[32];
    std::snprintf(text, sizeof text, "error 0x%08lx", static_cast<unsigned long>(code));
    return text;
}

}  // namespace plat
