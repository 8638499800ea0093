#pragma once
// chooser's message boxes: titled with the application name.

#include <string_view>

#include "platform/Types.h"
#include "platform/ui/WindowTypes.h"

inline constexpr char16_t kApplicationName[] = u"Velmora";

// Shows `text` with chooser's caption; the button chosen.
int ShowChooserMessage(HWND owner, std::u16string_view text, UINT flags);
