/*
 * Probes a process with signal 0, which delivers nothing; EPERM still proves that it exists.
 */
#include "platform/process/ProcessLiveness.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace plat {

bool processIsRunning(uint32_t pid) {
    if (pid == uint32_t(::getpid()))
        return true;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

}  // namespace plat
