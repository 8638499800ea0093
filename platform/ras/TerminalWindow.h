#pragma once
// The terminal window ("TermWnd") a dial shows before it dials when the
// modem's configuration asks for it: the dial goes on when the window is
// confirmed (WM_COMMAND IDOK) and ends when it is cancelled or closed. The
// window belongs to the dialling thread, which pumps its messages meanwhile.

#include <atomic>
#include <cstdint>

#include "platform/Types.h"

namespace plat::ras {

class TerminalWindow {
public:
    // 0 when confirmed; RAS_ERROR_USER_DISCONNECTION when cancelled, closed,
    // stopped or left alone for limitMs of device time.
    static DWORD showAndWait(const std::atomic<bool>& stop, uint32_t limitMs);
};

}  // namespace plat::ras
