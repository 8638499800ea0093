/*
 * Reduces the process launcher's result to whether the program started.
 */
#include "assistant/ProgramStart.h"

#include "platform/process/ProcessLauncher.h"

bool StartProgram(std::u16string_view devicePath) { return plat::ProcessLauncher::start(devicePath, {}) != nullptr; }
