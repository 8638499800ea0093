#pragma once
// Which window messages another process of the device may post or send to a
// window of this one. A message crosses as three plain numbers, so only
// messages whose parameters are plain numbers (or window handles) for the
// window that gets them may cross: never one whose parameter points at
// memory (a text, a record, a button table), which the receiver would
// follow into its own address space, and never a timer message, whose
// parameter is the callback to run. The window's class decides for the
// controls' own messages, whose numbers mean different things per class;
// an application's own messages (WM_USER and above) cross only when named
// here.
//
// Pure functions; any thread.

#include <string_view>

#include "platform/Types.h"

namespace plat::ui {

// Whether a message may leave this process at all: true when some window
// class takes it as plain numbers. The sender's quick refusal; the receiver
// decides with the class (acceptsFromOtherProcess).
bool mayCrossProcesses(UINT message);

// Whether a window of class `className` (compared without case) takes the
// message from another process.
bool acceptsFromOtherProcess(std::u16string_view className, UINT message);

}  // namespace plat::ui
