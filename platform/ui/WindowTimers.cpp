// Timers of windows and of threads, on the timer clock.

#include "platform/ui/Window.h"

#include "platform/ui/WindowTable.h"

namespace plat::ui {

using namespace detail;

UINT_PTR setTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    if (window) {
        auto record = findOrFail(window);
        if (!record) {
            return 0;
        }
        // The timer goes to the queue held in the window's record, whichever thread makes the
        // call; without a window the current queue takes it.
        return record->queue->setTimer(window, id, elapseMs, proc);
    }
    return MessageQueue::current()->setTimer(nullptr, id, elapseMs, proc);
}

BOOL killTimer(HWND window, UINT_PTR id) {
    if (window) {
        // Uses find, not findOrFail as setTimer does: an unknown window simply gives FALSE here.
        auto record = find(window);
        return record && record->queue->killTimer(window, id) ? TRUE : FALSE;
    }
    return MessageQueue::current()->killTimer(nullptr, id) ? TRUE : FALSE;
}

}  // namespace plat::ui
