#pragma once
// The commands the peer host of WindowPeer.cpp answers, as WM_COMMAND (whose
// parameters are plain numbers, so it crosses processes): the command in the
// low word of wParam, its number in the high word, a number or a window
// handle in lParam.

#include "platform/ui/WindowMessages.h"

namespace plat::ui::peer {

inline constexpr WORD kAdd = 101;       // the high word of wParam + lParam
inline constexpr WORD kCallBack = 102;  // sends kAnswer to the window in lParam; its answer + 1
inline constexpr WORD kStall = 103;     // does not pump for six seconds
inline constexpr WORD kAnswer = 104;    // what kCallBack sends back

}  // namespace plat::ui::peer
