#pragma once
// Rebuilding the dedicated connection after its settings changed.

#include "assistant/MainFrameActions.h"
#include "platform/Types.h"
#include "platform/ui/WindowTypes.h"

// AddConnection with `owner`. When it fails, shows ErrorText of the status
// (error icon) unless the user cancelled one of its dialogs (5025), and
// switches the frame to the assistant view. The changed settings stay
// stored either way. `frame` may be null (no frame yet).
BOOL RebuildDedicatedConnection(HWND owner, MainFrameActions* frame);
