/*
 * Holds this process's notification icons and a log of requested sounds in one state behind a
 * mutex. notifyIcon() edits the icon list and then signals ScreenLink, which gets the icons
 * through the source registered here, while tap() turns a tap into a message posted to the icon's
 * window. Readers get copies, so nobody keeps a reference into the guarded lists.
 */
#include "platform/shell/NotificationArea.h"

#include <mutex>

#include "platform/ui/ScreenLink.h"
#include "platform/ui/Window.h"

namespace plat::shell {

namespace {

struct State {
    std::mutex mutex;
    std::vector<NotifyIconData> icons;
    std::vector<std::u16string> sounds;
};

// Built on first use, so it is ready even when a call arrives while globals are still being
// initialized.
State& state() {
    static State s;
    return s;
}

// Walks the copy that icons() returns, so the mutex is free while the list is built. An icon
// without NIF_MESSAGE is passed on with callback message 0.
std::vector<ui::ScreenIcon> iconsForScreen() {
    std::vector<ui::ScreenIcon> shown;
    for (const NotifyIconData& icon : NotificationArea::icons())
        shown.push_back({icon.window, icon.id, (icon.flags & NIF_MESSAGE) ? icon.callbackMessage : 0u, icon.tip});
    return shown;
}

// The device screen shows this process's icons in its navigation bar.
const bool g_iconsShown = (ui::ScreenLink::setIconSource(iconsForScreen), true);

}  // namespace

BOOL NotificationArea::notifyIcon(DWORD message, const NotifyIconData& data) {
    std::unique_lock<std::mutex> lock(state().mutex);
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
        break;
    // The stored record is replaced as a whole, whatever data.flags says, so the caller fills in
    // the fields it wants to keep.
    case NIM_MODIFY:
        if (it == icons.end())
            return FALSE;
        *it = data;
        break;
    case NIM_DELETE:
        if (it == icons.end())
            return FALSE;
        icons.erase(it);
        break;
    default: return FALSE;
    }
    // The mutex is not recursive: if the screen fetched the icons on this thread during
    // iconsChanged(), icons() would lock it a second time and hang.
    lock.unlock();
    ui::ScreenLink::iconsChanged();  // a running screen looks again
    return TRUE;
}

std::vector<NotifyIconData> NotificationArea::icons() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().icons;
}

BOOL NotificationArea::tap(HWND window, UINT id) {
    // Filled under the lock and used after it is released, so the message is posted without
    // holding the mutex.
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

BOOL NotificationArea::playSound(std::u16string_view alias) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().sounds.emplace_back(alias);
    return TRUE;
}

std::vector<std::u16string> NotificationArea::playedSounds() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().sounds;
}

void NotificationArea::reset() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().icons.clear();
    state().sounds.clear();
}

}  // namespace plat::shell
