#pragma once
// The shell's notification area (the icons at the top of the screen) and its
// system sounds. A tap on an icon sends the icon's callback message to its
// window with the icon id in wParam and the mouse message in lParam.

#include <string>
#include <vector>

#include "platform/ui/WindowTypes.h"

namespace plat::shell {

enum NotifyIconMessage : DWORD { NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2 };
enum NotifyIconFlags : UINT { NIF_MESSAGE = 0x1, NIF_ICON = 0x2, NIF_TIP = 0x4 };

struct NotifyIconData {
    HWND window = nullptr;
    UINT id = 0;
    UINT flags = 0;
    UINT callbackMessage = 0;
    UINT iconResource = 0;
    std::u16string tip;
};

class NotificationArea {
public:
    // Adds, changes or deletes an icon (window and id name it). FALSE when an
    // icon is added twice or one that is missing is changed or deleted.
    static BOOL notifyIcon(DWORD message, const NotifyIconData& data);
    static std::vector<NotifyIconData> icons();
    // The stylus taps the icon: its window gets the callback message.
    static BOOL tap(HWND window, UINT id);
    // Sounds by alias ("RNBegin"); the device has no speaker here, so the
    // played aliases are only recorded.
    static BOOL playSound(std::u16string_view alias);
    static std::vector<std::u16string> playedSounds();
    // Forgets icons and sounds (tests).
    static void reset();
};

}  // namespace plat::shell
