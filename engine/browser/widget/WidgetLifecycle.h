#pragma once
// Building and tearing down a widget around its window: the instance's
// services, the window, the event proc, the history, the transport session
// with the host callbacks, the content store and the cache filter. The
// exported zorbWidCreate and zorbWidDestroy add the process-wide steps
// (window classes, transport worker) around these.

#include <cstdint>

#include "engine/browser/page/EngineServices.h"
#include "engine/browser/widget/WidgetApi.h"

namespace qvr {

class WidgetLifecycle {
public:
    // The services every widget's instance gets.
    static EngineServices services();

    // Creates the window (its class must be registered) and everything the
    // widget holds. 0 and *out; -1 (nothing left behind) when a part cannot
    // be made.
    static int32_t build(WidgetInstance** out, const ZorbWidRect& rect, WidgetEventProc eventProc,
                         const ZorbWidCreateInfo& info);

    // Cancels the session's requests, destroys the window when it still
    // exists and frees the instance. Nothing for nullptr.
    static void tearDown(WidgetInstance* instance);
};

}  // namespace qvr
