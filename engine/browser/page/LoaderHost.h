#pragma once
// What the loader asks of the widget it belongs to: the window it tells about
// new documents, the services its documents use, stopping the widget's own
// fetches, the history entries of finished navigations and the host program's
// events. The widget implements it; a loader without a host (nullptr) posts
// nothing, records no history and raises no event.

#include <cstdint>

#include "platform/ui/WindowTypes.h"

namespace qvr {

struct EngineServices;

class LoaderHost {
public:
    // The window WM_WIDGET_LOADER messages go to; nullptr once it has gone.
    // Any thread.
    virtual HWND loaderWindow() = 0;
    // The services of the widget; an empty entry is a service that is not
    // there. Any thread; the table does not change while the loader lives.
    virtual const EngineServices& loaderServices() = 0;
    // Stops what the widget's own fetcher is doing for earlier navigations and
    // returns once a delivery under way has ended. Called without the loader
    // lock (a delivery takes it).
    virtual void stopOwnFetches() = 0;
    // Records a finished navigation's final URL as a new history entry: its
    // key, or -1 when none was made. Called under the loader lock.
    virtual int32_t addHistoryEntry(const char* url) = 0;
    // Points the existing history entry `key` at the final URL. Called under
    // the loader lock.
    virtual void updateHistoryEntry(int32_t key, const char* url) = 0;
    // The host program's events for a document shown (5) and a failed
    // navigation (11). Called without the loader lock.
    virtual void documentShown(const char* url, const char* title) = 0;
    virtual void navigationFailed(uintptr_t first, uintptr_t second) = 0;

protected:
    ~LoaderHost() = default;
};

}  // namespace qvr
