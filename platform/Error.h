#pragma once
// The device's numeric error codes and the per-thread "last error".

#include <string>

#include "platform/Types.h"

namespace plat {

enum ErrorCode : DWORD {
    kErrSuccess = 0,
    kErrFileNotFound = 2,
    kErrPathNotFound = 3,
    kErrAccessDenied = 5,
    kErrInvalidHandle = 6,
    kErrNotEnoughMemory = 8,
    kErrInvalidData = 13,
    kErrOutOfMemory = 14,
    kErrSharingViolation = 32,
    kErrHandleEof = 38,
    kErrDupName = 52,  // a property database of that name exists
    kErrFileExists = 80,
    kErrInvalidParameter = 87,
    kErrDiskFull = 112,
    kErrInsufficientBuffer = 122,
    kErrAlreadyExists = 183,
    kErrMoreData = 234,
    kErrNoMoreItems = 259,
    kErrNoData = 232,
    kErrKeyDeleted = 1018,
    kErrBadFormat = 11,
    kErrSeek = 25,
    kErrTimeout = 1460,
    kErrNotSupported = 50,
    kErrModNotFound = 126,   // no library of that name
    kErrProcNotFound = 127,  // the library has no such export
};

// The calling thread's last error, as set by the failing platform call.
DWORD lastError();
void setLastError(DWORD code);
// A short English description of a platform error code for people reading a
// tool's output ("the disk is full"); the code in hex for one without.
std::string describeError(DWORD code);

}  // namespace plat

// COM-style result codes, as exported functions of the suite return them.
using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
