/*
 * Maps many host errno values onto fewer device codes, so the errno can't be recovered from the
 * result; setLastErrorFromErrno stores that result for the calling thread.
 */
#include "platform/HostError.h"

#include <cerrno>

#include "platform/Error.h"

namespace plat {

DWORD errorFromErrno(int err) {
    switch (err) {
    case 0: return kErrSuccess;
    case ENOENT: return kErrFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kErrPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return kErrAccessDenied;
    case EEXIST: return kErrFileExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kErrDiskFull;
    case ENOMEM: return kErrNotEnoughMemory;
    case EBADF: return kErrInvalidHandle;
    case ESPIPE:
    case EOVERFLOW: return kErrSeek;
    case ETIMEDOUT: return kErrTimeout;
    // Running out of file descriptors is reported as a lack of memory.
    case EMFILE:
    case ENFILE: return kErrOutOfMemory;
    case ENOTSUP: return kErrNotSupported;
    // An errno not listed, EIO for one, also ends up here.
    default: return kErrInvalidParameter;
    }
}

void setLastErrorFromErrno(int err) { setLastError(errorFromErrno(err)); }

}  // namespace plat
