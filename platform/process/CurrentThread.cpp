/*
 * Asks the kernel for the thread id with the gettid system call.
 */
#include "platform/process/CurrentThread.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace plat {

DWORD currentThreadId() { return static_cast<DWORD>(::syscall(SYS_gettid)); }

}  // namespace plat
