#include "platform/shell/NotificationArea.h"

#include <mutex>

#include "platform/ui/Window.h"

namespace plat::shell {

namespace {

struct State {
    std::mutex mutex;
    std::vector<NotifyIconData> icons;
    std::vector<std::u16string> sounds;
};

State& state()
{
    static State s;
    return s;
}

}  // namespace

BOOL NotificationArea::notifyIcon(DWORD message, const NotifyIconData& data)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    auto& icons = state().icons;
    auto it = icons.begin();
    for (; it != icons.end(); ++it) {
        if (it->window == data.window && it->id == data.id)
            break;
    }
    switch (message) {
    case NIM_ADD:
        if (it != icons.end() || !data.window)
            return FALSE;
        icons.push_back(data);
        return TRUE;
    case NIM_MODIFY:
        if (it == icons.end())
            return FALSE;
        *it = data;
        return TRUE;
    case NIM_DELETE:
        if (it == icons.end())
            return FALSE;
        icons.erase(it);
        return TRUE;
    default:
        return FALSE;
    }
}

std::vector<NotifyIconData> NotificationArea::icons()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().icons;
}

BOOL NotificationArea::tap(HWND window, UINT id)
{
    NotifyIconData icon;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        bool found = false;
        for (const NotifyIconData& i : state().icons) {
            if (i.window == window && i.id == id) {
                icon = i;
                found = true;
            }
        }
        if (!found || !(icon.flags & NIF_MESSAGE))
            return FALSE;
    }
    return ui::postMessage(window, icon.callbackMessage, WPARAM(id), LPARAM(WM_LBUTTONDOWN));
}

BOOL NotificationArea::playSound(std::u16string_view alias)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().sounds.emplace_back(alias);
    return TRUE;
}

std::vector<std::u16string> NotificationArea::playedSounds()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().sounds;
}

void NotificationArea::reset()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().icons.clear();
    state().sounds.clear();
}

}  // namespace plat::shell
